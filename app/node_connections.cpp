#include "app/node_connections.h"

#include <chrono>

#include "platform/trace.h"

namespace {

// A connection attempt that takes longer is given up and retried in the next pass.
constexpr int connect_timeout_ms = 2000;
// A display machine that stops reading for this long is dropped, so that one hung machine
// cannot block every sender of the controller for ever.
constexpr int send_timeout_ms = 5000;

bool send_frame(node_entry& node, const std::vector<std::uint8_t>& frame) {
    if (node.socket < 0) return false;
    if (send_all(node.socket, frame.data(), frame.size())) return true;
    trace_line("node " + node.host + ":" + std::to_string(node.port) + " dropped: send failed");
    close_socket(node.socket);
    return false;
}

void listener_body(node_listener& listener, int requested_port, int listen_fd,
                   node_listener_hooks hooks) {
    socket_handle listening(listen_fd);
    // start_node_listener has just tried once and reported the error.
    bool wait_first = listening.fd < 0;
    for (;;) {
        while (listening.fd < 0) {
            if (wait_first && wait_for_waker(listener.waker, hooks.listen_retry_ms)) {
                listener.ended = true;
                return;
            }
            wait_first = true;
            std::string error;
            listening = socket_handle(open_listen_socket(requested_port, error));
            if (listening.fd >= 0) {
                listener.port = socket_port(listening.fd);
                break;
            }
            if (hooks.on_listen_error) hooks.on_listen_error(error);
        }
        int connection = -1;
        std::string error;
        const accept_outcome got =
            accept_connection(listening.fd, listener.waker, connection, error);
        if (got == accept_outcome::woken || got == accept_outcome::closed) break;
        if (got == accept_outcome::transient) {
            trace_line("listener: " + error);
            if (wait_for_waker(listener.waker, hooks.accept_backoff_ms)) break;
            continue;
        }
        socket_handle controller(connection);
        set_tcp_nodelay(controller.fd);
        ++listener.connections;
        if (hooks.on_connected) hooks.on_connected();
        const node_loop_end end = run_node_receive_loop(
            [&](std::uint8_t* data, std::size_t n) {
                return receive_exact(controller.fd, data, n, &listener.waker);
            },
            hooks.receivers, hooks.apply_lock);
        controller.reset();
        if (listener.waker.woken()) break;
        if (hooks.on_disconnected) hooks.on_disconnected(end);
        if (end == node_loop_end::quit) break;
    }
    listener.ended = true;
}

}  // namespace

bool connect_all_nodes(node_list& nodes, const std::function<bool()>& keep_trying, int retry_ms) {
    for (;;) {
        bool all_connected = true;
        for (node_entry& node : nodes.nodes) {
            if (node.socket >= 0) continue;
            std::string error;
            node.socket = connect_to_node(node.host, node.port, connect_timeout_ms, error);
            if (node.socket < 0) {
                all_connected = false;
                continue;
            }
            set_tcp_nodelay(node.socket);
            set_send_timeout(node.socket, send_timeout_ms);
            trace_line("connected to " + node.host + ":" + std::to_string(node.port));
        }
        if (all_connected) return true;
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

void close_all_nodes(node_list& nodes) {
    for (node_entry& node : nodes.nodes) close_socket(node.socket);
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
