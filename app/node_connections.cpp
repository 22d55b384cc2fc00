#include "app/node_connections.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <variant>

#include "platform/trace.h"

namespace {

// A connection attempt that takes longer is given up and retried in the next pass.
constexpr int connect_timeout_ms = 2000;
// A display machine whose sender has made no progress for this long is dropped: its sender
// thread gives up, and nothing else ever waits on it.
constexpr int send_timeout_ms = 5000;

// What may wait for one display machine before it counts as not reading: a display that
// stalls is dropped instead of holding up the frame, the tick and every other display.
constexpr std::size_t outbox_limit_bytes = 4u << 20;
// How long closing waits for the queued messages (the quit command among them) to go out.
constexpr int outbox_flush_ms = 2000;

// The queue and the sender thread of one connected display machine.
struct node_outbox {
    int fd = -1;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::vector<std::uint8_t>> queue;
    std::size_t queued_bytes = 0;
    bool stopping = false;
    bool failed = false;  // a send failed: the stream cannot be used further
    std::thread thread;

    void run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            std::vector<std::uint8_t> frame = std::move(queue.front());
            queue.pop_front();
            hold.unlock();
            const bool sent = send_all(fd, frame.data(), frame.size());
            hold.lock();
            queued_bytes -= frame.size();
            wake.notify_all();
            if (!sent) {
                failed = true;
                queue.clear();
                queued_bytes = 0;
                wake.notify_all();
                return;
            }
        }
    }
    // False when the display has failed or lets too much wait.
    bool push(const std::vector<std::uint8_t>& frame) {
        std::lock_guard<std::mutex> hold(lock);
        if (failed || stopping) return false;
        if (queued_bytes + frame.size() > outbox_limit_bytes) return false;
        queue.push_back(frame);
        queued_bytes += frame.size();
        wake.notify_all();
        return true;
    }
    bool has_failed() {
        std::lock_guard<std::mutex> hold(lock);
        return failed;
    }
    // Lets what is queued go out for a while (all of it on a healthy link), then ends the
    // thread; a send that is stuck is cut by shutting the socket.
    void finish(int flush_ms) {
        {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait_for(hold, std::chrono::milliseconds(flush_ms),
                          [&] { return failed || queue.empty(); });
            stopping = true;
            queue.clear();
            wake.notify_all();
        }
        shutdown_socket(fd);
        if (thread.joinable()) thread.join();
    }
};

// Senders by socket; the link's callers hold send_lock, the map has its own lock for tests
// that drive two lists at once.
std::mutex outboxes_lock;
std::map<int, std::shared_ptr<node_outbox>> outboxes;

std::shared_ptr<node_outbox> outbox_of(int fd) {
    std::lock_guard<std::mutex> hold(outboxes_lock);
    const auto it = outboxes.find(fd);
    return it == outboxes.end() ? nullptr : it->second;
}

void open_outbox(int fd) {
    auto box = std::make_shared<node_outbox>();
    box->fd = fd;
    box->thread = std::thread([raw = box.get()] { raw->run(); });
    std::lock_guard<std::mutex> hold(outboxes_lock);
    outboxes[fd] = std::move(box);
}

// Ends the display's sender and closes its socket.
void drop_node(node_entry& node, const char* why, int flush_ms) {
    if (node.socket < 0) return;
    std::shared_ptr<node_outbox> box;
    {
        std::lock_guard<std::mutex> hold(outboxes_lock);
        const auto it = outboxes.find(node.socket);
        if (it != outboxes.end()) {
            box = it->second;
            outboxes.erase(it);
        }
    }
    if (box) box->finish(flush_ms);
    if (why) trace_line("node " + node.host + ":" + std::to_string(node.port) + " dropped: " + why);
    close_socket(node.socket);
}

bool send_frame(node_entry& node, const std::vector<std::uint8_t>& frame) {
    if (node.socket < 0) return false;
    const std::shared_ptr<node_outbox> box = outbox_of(node.socket);
    if (!box || box->has_failed()) {
        drop_node(node, "send failed", 0);
        return false;
    }
    if (box->push(frame)) return true;
    drop_node(node, box->has_failed() ? "send failed" : "not reading", 0);
    return false;
}

// Connections waiting to take over at one time; more are closed at once.
constexpr int max_waiting_connections = 4;
// Messages a waiting controller may send before its ready command.
constexpr std::size_t max_held_messages = 65536;

using steady = std::chrono::steady_clock;

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch())
        .count();
}

struct controller_connection {
    socket_handle socket;
    std::int64_t accepted_ms = 0;
    std::atomic<std::int64_t> last_receive_ms{0};
    bool active = false;     // guarded by the run's lock
    bool displaced = false;  // guarded by the run's lock: a newer controller took over
    std::atomic<bool> finished{false};
    std::thread thread;
};

// What the connection threads of one listener share.
struct listener_run {
    node_listener& listener;
    const node_listener_hooks& hooks;
    std::mutex lock;
    controller_connection* active = nullptr;
};

enum class read_end { done, closed, timed_out, woken };

// Reads whole frames: the first byte of a frame may take as long as it likes (only a waiting
// controller has a limit), the rest of the frame must follow within partial_frame_limit_ms.
struct frame_reader {
    controller_connection& c;
    const socket_waker& waker;
    int partial_limit_ms = 3000;
    std::int64_t idle_deadline_ms = -1;  // -1: none
    std::int64_t frame_deadline_ms = -1;

    read_end read(std::uint8_t* data, std::size_t length) {
        std::size_t got = 0;
        while (got < length) {
            const std::int64_t deadline = frame_deadline_ms >= 0 ? frame_deadline_ms : idle_deadline_ms;
            int timeout = -1;
            if (deadline >= 0) {
                const std::int64_t left = deadline - now_ms();
                if (left <= 0) return read_end::timed_out;
                timeout = static_cast<int>(left);
            }
            switch (wait_readable(c.socket.fd, &waker, timeout)) {
                case wait_result::ready:
                    break;
                case wait_result::timed_out:
                    return read_end::timed_out;
                case wait_result::woken:
                    return read_end::woken;
                case wait_result::failed:
                    return read_end::closed;
            }
            const long n = receive_some(c.socket.fd, data + got, length - got);
            if (n <= 0) return read_end::closed;
            // A client that trickles a byte now and then cannot hold the port.
            if (frame_deadline_ms < 0) frame_deadline_ms = now_ms() + partial_limit_ms;
            c.last_receive_ms.store(now_ms());
            got += static_cast<std::size_t>(n);
        }
        return read_end::done;
    }
    void frame_complete() { frame_deadline_ms = -1; }
};

bool is_ready_command(const node_message& m) {
    const auto* command = std::get_if<command_message>(&m);
    return command && command->code == node_command_ready;
}

bool apply_message(const node_message& m, const node_listener_hooks& hooks) {
    if (!hooks.apply_lock) return dispatch_node_message(m, hooks.receivers);
    std::lock_guard<std::mutex> hold(*hooks.apply_lock);
    return dispatch_node_message(m, hooks.receivers);
}

// A waiting controller that has sent its start-up replaces the active one when that one has
// gone quiet. True when it is now the active connection.
// A link can die without closing, and a crashed host never says so.
bool take_over(listener_run& run, controller_connection& c) {
    std::lock_guard<std::mutex> hold(run.lock);
    controller_connection* old = run.active;
    if (old && now_ms() - old->last_receive_ms.load() < run.hooks.takeover_silence_ms) return false;
    if (old) {
        old->active = false;
        old->displaced = true;
        shutdown_socket(old->socket.fd);
    }
    run.active = &c;
    c.active = true;
    return true;
}

void serve_controller(listener_run& run, controller_connection& c) {
    node_listener& listener = run.listener;
    const node_listener_hooks& hooks = run.hooks;
    set_tcp_nodelay(c.socket.fd);
    set_keepalive(c.socket.fd, 2, 1, 3, 5000);
    bool active = false;
    {
        std::lock_guard<std::mutex> hold(run.lock);
        if (!run.active) {
            run.active = &c;
            c.active = active = true;
        }
    }
    if (active) {
        ++listener.connections;
        if (hooks.on_connected) hooks.on_connected();
    }
    frame_reader reader{c, listener.waker, hooks.partial_frame_limit_ms};
    if (!active) reader.idle_deadline_ms = c.accepted_ms + hooks.handshake_limit_ms;
    std::vector<node_message> held;
    node_loop_end end = node_loop_end::connection_lost;
    std::uint8_t payload[max_node_payload];
    for (;;) {
        std::uint8_t length_bytes[4];
        read_end got = reader.read(length_bytes, 4);
        if (got != read_end::done) {
            if (got == read_end::timed_out)
                trace_line(active ? "controller connection closed: a message did not complete"
                                  : "a second controller did not finish its start-up");
            break;
        }
        const std::int32_t n = read_frame_length(length_bytes);
        const frame_length_verdict verdict = classify_frame_length(n);
        if (verdict == frame_length_verdict::connection_lost) break;
        if (verdict == frame_length_verdict::corrupt) {
            end = node_loop_end::corrupt_length;
            break;
        }
        got = reader.read(payload, static_cast<std::size_t>(n));
        if (got != read_end::done) {
            if (got == read_end::timed_out)
                trace_line("controller connection closed: a message did not complete");
            break;
        }
        reader.frame_complete();
        const auto message = decode_node_payload(payload, static_cast<std::size_t>(n));
        if (!message) continue;
        {
            std::lock_guard<std::mutex> hold(run.lock);
            active = c.active;
        }
        if (active) {
            if (apply_message(*message, hooks)) {
                end = node_loop_end::quit;
                break;
            }
            continue;
        }
        if (held.size() >= max_held_messages) break;
        held.push_back(*message);
        if (!is_ready_command(*message)) continue;
        if (!take_over(run, c)) {
            trace_line("a second controller refused: the first is still sending");
            break;
        }
        trace_line("a new controller takes over");
        active = true;
        reader.idle_deadline_ms = -1;
        ++listener.connections;
        if (hooks.on_connected) hooks.on_connected();
        bool quit = false;
        for (const node_message& m : held)
            if (apply_message(m, hooks)) quit = true;
        held.clear();
        if (quit) {
            end = node_loop_end::quit;
            break;
        }
    }
    bool report = false;
    {
        std::lock_guard<std::mutex> hold(run.lock);
        if (run.active == &c) {
            run.active = nullptr;
            report = !c.displaced;
        }
        c.active = false;
    }
    c.socket.reset();
    if (report && !listener.waker.woken() && hooks.on_disconnected) hooks.on_disconnected(end);
    // After quit the listener ends with the program: nothing more is accepted.
    if (end == node_loop_end::quit) listener.waker.wake();
    c.finished = true;
}

void reap_finished(std::vector<std::unique_ptr<controller_connection>>& connections) {
    for (auto it = connections.begin(); it != connections.end();) {
        if ((*it)->finished.load()) {
            (*it)->thread.join();
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

void listener_body(node_listener& listener, int requested_port, int listen_fd,
                   node_listener_hooks hooks) {
    socket_handle listening(listen_fd);
    listener_run run{listener, hooks, {}, nullptr};
    std::vector<std::unique_ptr<controller_connection>> connections;
    // start_node_listener has just tried once and reported the error.
    bool wait_first = listening.fd < 0;
    for (;;) {
        while (listening.fd < 0) {
            if (wait_first && wait_for_waker(listener.waker, hooks.listen_retry_ms)) break;
            wait_first = true;
            std::string error;
            listening = socket_handle(open_listen_socket(requested_port, error));
            if (listening.fd >= 0) {
                listener.port = socket_port(listening.fd);
                break;
            }
            if (hooks.on_listen_error) hooks.on_listen_error(error);
        }
        if (listening.fd < 0) break;
        int connection = -1;
        std::string error;
        const accept_outcome got =
            accept_connection(listening.fd, listener.waker, connection, error);
        reap_finished(connections);
        if (got == accept_outcome::woken || got == accept_outcome::closed) break;
        if (got == accept_outcome::transient) {
            trace_line("listener: " + error);
            if (wait_for_waker(listener.waker, hooks.accept_backoff_ms)) break;
            continue;
        }
        if (static_cast<int>(connections.size()) > max_waiting_connections) {
            trace_line("listener: too many controllers at once; one refused");
            socket_handle refused(connection);
            continue;
        }
        auto c = std::make_unique<controller_connection>();
        c->socket = socket_handle(connection);
        c->accepted_ms = now_ms();
        c->last_receive_ms.store(c->accepted_ms);
        controller_connection* raw = c.get();
        c->thread = std::thread(serve_controller, std::ref(run), std::ref(*raw));
        connections.push_back(std::move(c));
    }
    // Every connection ends with the listener.
    listener.waker.wake();
    for (auto& c : connections) c->thread.join();
    listener.ended = true;
}

}  // namespace

bool connect_all_nodes(node_list& nodes, const std::function<bool()>& keep_trying, int retry_ms,
                       const std::function<void(const std::string&)>& on_waiting) {
    std::string told;
    for (;;) {
        bool all_connected = true;
        std::string waiting;
        for (node_entry& node : nodes.nodes) {
            if (node.socket >= 0) continue;
            std::string error;
            node.socket = connect_to_node(node.host, node.port, connect_timeout_ms, error);
            if (node.socket < 0) {
                all_connected = false;
                if (!waiting.empty()) waiting += ", ";
                waiting += node.host + ":" + std::to_string(node.port);
                continue;
            }
            set_tcp_nodelay(node.socket);
            set_send_timeout(node.socket, send_timeout_ms);
            open_outbox(node.socket);
            trace_line("connected to " + node.host + ":" + std::to_string(node.port));
        }
        if (all_connected) return true;
        if (on_waiting && waiting != told) on_waiting(waiting);
        told = waiting;
        if (keep_trying && !keep_trying()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(retry_ms));
        if (keep_trying && !keep_trying()) return false;
    }
}

bool broadcast_to_nodes(node_list& nodes, const node_payload& payload) {
    if (payload.empty()) return false;
    const std::vector<std::uint8_t> frame = frame_node_payload(payload);
    bool all = true;
    for (node_entry& node : nodes.nodes)
        if (!send_frame(node, frame)) all = false;
    return all;
}

bool send_media_path_to_nodes(node_list& nodes, const std::vector<std::string>& paths, int type,
                              int index) {
    bool all = true;
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        node_entry& node = nodes.nodes[i];
        const node_payload payload =
            encode_media_path(type, index, i < paths.size() ? paths[i] : std::string());
        if (payload.empty() || !send_frame(node, frame_node_payload(payload))) all = false;
    }
    return all;
}

int reconnect_dropped_nodes(node_list& nodes, std::mutex& lock, std::mutex* state_lock,
                            const std::function<std::vector<node_payload>()>& state) {
    std::vector<std::pair<std::string, int>> dropped;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const node_entry& node : nodes.nodes)
            if (node.socket < 0) dropped.emplace_back(node.host, node.port);
    }
    int reconnected = 0;
    for (const auto& [host, port] : dropped) {
        std::string error;
        // The attempt takes no lock: a slow connect holds up no frame.
        socket_handle fresh(connect_to_node(host, port, connect_timeout_ms, error));
        if (fresh.fd < 0) continue;
        // No change may slip between the state taken and the node joining the broadcasts.
        std::unique_lock<std::mutex> hold_state;
        if (state_lock) hold_state = std::unique_lock<std::mutex>(*state_lock);
        const std::vector<node_payload> messages = state ? state() : std::vector<node_payload>{};
        std::lock_guard<std::mutex> hold(lock);
        for (node_entry& node : nodes.nodes) {
            if (node.socket >= 0 || node.host != host || node.port != port) continue;
            node.socket = fresh.release();
            set_tcp_nodelay(node.socket);
            set_send_timeout(node.socket, send_timeout_ms);
            open_outbox(node.socket);
            trace_line("reconnected to " + host + ":" + std::to_string(port));
            for (const node_payload& payload : messages)
                if (!payload.empty()) send_frame(node, frame_node_payload(payload));
            ++reconnected;
            break;
        }
    }
    return reconnected;
}

void close_all_nodes(node_list& nodes) {
    for (node_entry& node : nodes.nodes) drop_node(node, nullptr, outbox_flush_ms);
}

bool start_node_listener(node_listener& listener, int port, node_listener_hooks hooks) {
    std::string error;
    const int fd = open_listen_socket(port, error);
    if (fd >= 0)
        listener.port = socket_port(fd);
    else if (hooks.on_listen_error)
        hooks.on_listen_error(error);
    listener.ended = false;
    listener.thread = std::thread(listener_body, std::ref(listener), port, fd, std::move(hooks));
    return fd >= 0;
}

void stop_node_listener(node_listener& listener) {
    listener.waker.wake();
    if (!listener.thread.joinable()) return;
    if (listener.thread.get_id() == std::this_thread::get_id())
        listener.thread.detach();
    else
        listener.thread.join();
}

node_listener::~node_listener() {
    stop_node_listener(*this);
}
