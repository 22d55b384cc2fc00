#pragma once
// The link over TCP: the controller's connections to its display machines, and a display
// machine's listener thread that serves one controller at a time.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/configuration.h"
#include "core/node_codec.h"
#include "platform/net_socket.h"

// Controller.

// Connects every node whose socket is -1, making a pass over the list every retry_ms until all
// have accepted or keep_trying answers false. True when every node is connected.
// After each pass that left some unconnected, on_waiting gets their "host:port" list when it
// differs from the last one told.
bool connect_all_nodes(node_list& nodes, const std::function<bool()>& keep_trying,
                       int retry_ms = 100,
                       const std::function<void(const std::string&)>& on_waiting = {});
// Sends one framed message to every node in order. A node whose send fails is closed and its
// socket set to -1: part of a frame may have gone out, and every later frame would be misread.
// True only when every node took the whole message (so true for an empty list); false too for
// an empty payload (nothing could be formed). The caller holds send_lock.
bool broadcast_to_nodes(node_list& nodes, const node_payload& payload);
// Types 12 and 13: node i receives paths[i]. Nothing when no node is listed. The caller holds
// send_lock.
bool send_media_path_to_nodes(node_list& nodes, const std::vector<std::string>& paths, int type,
                              int index);
void close_all_nodes(node_list& nodes);

// One pass over the nodes that have been dropped: each that accepts a new connection (tried
// without holding a lock) is given the messages of state() before anything else, so that it
// ends in the controller's state. state() runs under state_lock (the lock its values change
// under, taken first), the sending under lock. The number reconnected.
int reconnect_dropped_nodes(node_list& nodes, std::mutex& lock, std::mutex* state_lock,
                            const std::function<std::vector<node_payload>()>& state);

// Display machine. Each accepted connection has a thread of its own: the controller's messages
// are applied as they come; a second controller's are held until its ready command, and it
// takes over only from a controller that has gone quiet. TCP keepalive notices a link that died
// without closing.

struct node_listener_hooks {
    node_receivers receivers;
    // Held while a message is applied. No frame runs meanwhile, so a routine must not wait for
    // one (a capture or a movie start hands its work to the drawing thread and returns).
    std::mutex* apply_lock = nullptr;
    std::function<void()> on_connected;  // a controller was accepted; before its first message
    std::function<void(node_loop_end)> on_disconnected;       // not called when the listener stops
    std::function<void(const std::string&)> on_listen_error;  // before each retry
    int listen_retry_ms = 1000;
    int accept_backoff_ms = 100;
    // A controller silent this long may be replaced by a new one that completes its start-up
    // (the ready command); until then a second controller is held, then refused.
    int takeover_silence_ms = 5000;
    // Once a frame has begun, the rest of it must come within this, or the connection closes.
    int partial_frame_limit_ms = 3000;
    // A second controller must send its ready command within this.
    int handshake_limit_ms = 30000;
};

struct node_listener {
    std::thread thread;
    socket_waker waker;
    std::atomic<int> port{0};         // the bound port once listening
    std::atomic<int> connections{0};  // controllers accepted so far
    std::atomic<bool> ended{false};   // the thread has finished (quit, stop, or no socket)
    node_listener() = default;
    node_listener(const node_listener&) = delete;
    node_listener& operator=(const node_listener&) = delete;
    // A listener still running at exit is stopped, never left to a joinable thread's end.
    ~node_listener();
};

// Opens the listening socket on port (0: any free port) and starts the thread. True when the
// socket could be opened at once; otherwise the thread reports the error and keeps retrying.
bool start_node_listener(node_listener& listener, int port, node_listener_hooks hooks);
// Wakes the thread out of accept or receive and joins it (from the thread itself, as when a
// routine it runs ends the program, it is let go instead). Safe when it never started.
void stop_node_listener(node_listener& listener);
