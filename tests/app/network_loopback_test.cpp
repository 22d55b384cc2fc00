// The link over real sockets inside one process: a controller and display listeners on
// loopback ports.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/socket.h>

#include "app/network_link.h"
#include "app/node_connections.h"
#include "core/node_messages.h"
#include "core/network_recorder.h"

namespace {

using namespace std::chrono_literals;

// One display machine: a listener whose routines write to a log.
struct test_display {
    message_log log;
    node_listener listener;
    std::atomic<int> connected{0};
    std::mutex ends_lock;
    std::vector<node_loop_end> ends;

    node_listener_hooks hooks(int retry_ms = 50) {
        node_listener_hooks h;
        h.receivers = recording_receivers(log);
        h.on_connected = [this] { ++connected; };
        h.on_disconnected = [this](node_loop_end e) {
            std::lock_guard<std::mutex> hold(ends_lock);
            ends.push_back(e);
        };
        h.listen_retry_ms = retry_ms;
        return h;
    }
    bool start(int port = 0) { return start_node_listener(listener, port, hooks()); }
    int port() const { return listener.port.load(); }
    std::vector<node_loop_end> ends_so_far() {
        std::lock_guard<std::mutex> hold(ends_lock);
        return ends;
    }
    ~test_display() { stop_node_listener(listener); }
};

template <class F>
bool eventually(F condition, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

node_list list_of(const std::vector<int>& ports) {
    node_list list;
    for (int port : ports) list.nodes.push_back(node_entry{"127.0.0.1", port, -1});
    return list;
}

bool once() {
    return false;
}

// A port nothing listens on just now.
int free_port() {
    std::string error;
    socket_handle s(open_listen_socket(0, error));
    return socket_port(s.fd);
}

}  // namespace

TEST(network_loopback, three_displays_receive_everything_and_a_dead_one_is_dropped) {
    test_display displays[3];
    for (auto& d : displays) ASSERT_TRUE(d.start());
    node_list nodes = list_of({displays[0].port(), displays[1].port(), displays[2].port()});
    ASSERT_TRUE(connect_all_nodes(nodes, once));
    for (auto& d : displays) EXPECT_TRUE(eventually([&] { return d.connected == 1; }));

    const std::vector<std::string> expected = {"byte 16 1", "camera 0 0 1 0", "double 1 2451545.25",
                                               "audio-entry title|caption"};
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_byte_setting(16, 9)));
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_camera_record(quatd{0, 0, 1, 0})));
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_double_setting(1, 2451545.25)));
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_media_list_entry(3, "title", "caption")));
    for (auto& d : displays) {
        ASSERT_TRUE(d.log.wait_for(expected.size()));
        EXPECT_EQ(d.log.snapshot(), expected);
    }

    // Display 2 dies. The controller finds out on a later send, drops it, and goes on.
    stop_node_listener(displays[2].listener);
    bool reported = false;
    std::size_t sent = expected.size();
    for (int i = 0; i < 50 && nodes.nodes[2].socket >= 0; ++i, ++sent) {
        if (!broadcast_to_nodes(nodes, encode_int_setting(3, i))) reported = true;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(nodes.nodes[2].socket, -1);
    EXPECT_GE(nodes.nodes[0].socket, 0);
    EXPECT_FALSE(broadcast_to_nodes(nodes, encode_command(4)));  // a dropped node is a failure
    ++sent;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(displays[i].log.wait_for(sent));
        EXPECT_EQ(displays[i].log.snapshot().size(), sent);
        const auto got = displays[i].log.snapshot();
        EXPECT_EQ(got.back(), "command 4");
        EXPECT_EQ(got, displays[0].log.snapshot());
    }
    close_all_nodes(nodes);
}

TEST(network_loopback, no_nodes_means_start_at_once_and_every_send_succeeds) {
    node_list none;
    EXPECT_TRUE(connect_all_nodes(none, once));
    EXPECT_TRUE(broadcast_to_nodes(none, encode_command(3)));
    EXPECT_TRUE(send_media_path_to_nodes(none, {}, node_type_player_path, 0));
}

TEST(network_loopback, the_controller_waits_for_a_display_that_starts_late) {
    const int port = free_port();
    ASSERT_GT(port, 0);
    node_list nodes = list_of({port});
    std::atomic<int> passes{0};
    std::atomic<bool> done{false};
    std::mutex told_lock;
    std::vector<std::string> told;
    std::thread controller([&] {
        done = connect_all_nodes(
            nodes, [&] { return ++passes < 200; }, 20, [&](const std::string& hosts) {
                std::lock_guard<std::mutex> hold(told_lock);
                told.push_back(hosts);
            });
    });
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(done.load());
    EXPECT_GE(passes.load(), 2);  // retrying, not stuck in one attempt
    {
        // The host still not answering is named, once while nothing changes.
        std::lock_guard<std::mutex> hold(told_lock);
        EXPECT_EQ(told, std::vector<std::string>{"127.0.0.1:" + std::to_string(port)});
    }
    test_display late;
    ASSERT_TRUE(late.start(port));
    controller.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(eventually([&] { return late.connected == 1; }));
    close_all_nodes(nodes);
}

TEST(network_loopback, a_display_accepts_the_next_controller_and_clears_on_each_connection) {
    test_display display;
    ASSERT_TRUE(display.start());
    for (int round = 1; round <= 2; ++round) {
        node_list nodes = list_of({display.port()});
        ASSERT_TRUE(connect_all_nodes(nodes, once));
        EXPECT_TRUE(broadcast_to_nodes(nodes, encode_byte_setting(5, round)));
        ASSERT_TRUE(display.log.wait_for(round));
        close_all_nodes(nodes);
        EXPECT_TRUE(eventually([&] { return display.ends_so_far().size() == std::size_t(round); }));
    }
    EXPECT_EQ(display.connected.load(), 2);
    EXPECT_EQ(display.log.snapshot(), (std::vector<std::string>{"byte 5 1", "byte 5 2"}));
    EXPECT_EQ(display.ends_so_far(),
              (std::vector<node_loop_end>(2, node_loop_end::connection_lost)));
}

TEST(network_loopback, a_corrupt_length_closes_the_connection_and_the_display_lives_on) {
    test_display display;
    ASSERT_TRUE(display.start());
    std::string error;
    socket_handle raw(connect_to_node("127.0.0.1", display.port(), 1000, error));
    ASSERT_GE(raw.fd, 0) << error;
    const std::uint8_t huge[4] = {0xd0, 0x07, 0, 0};  // 2000
    ASSERT_TRUE(send_all(raw.fd, huge, 4));
    // The display closes its end (bounded wait: a display that reads on would hang here).
    const timeval limit{5, 0};
    setsockopt(raw.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::uint8_t byte;
    EXPECT_EQ(recv(raw.fd, &byte, 1, 0), 0);
    EXPECT_TRUE(eventually([&] { return !display.ends_so_far().empty(); }));
    EXPECT_EQ(display.ends_so_far().front(), node_loop_end::corrupt_length);

    node_list nodes = list_of({display.port()});
    ASSERT_TRUE(connect_all_nodes(nodes, once));
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_command(3)));
    EXPECT_TRUE(display.log.wait_for(1));
    EXPECT_EQ(display.log.snapshot(), std::vector<std::string>{"command 3"});
    close_all_nodes(nodes);
}

TEST(network_loopback, after_quit_the_display_accepts_no_one) {
    test_display display;
    ASSERT_TRUE(display.start());
    const int port = display.port();
    node_list nodes = list_of({port});
    ASSERT_TRUE(connect_all_nodes(nodes, once));
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_command(node_command_quit)));
    EXPECT_TRUE(eventually([&] { return display.listener.ended.load(); }));
    EXPECT_EQ(display.ends_so_far(), std::vector<node_loop_end>{node_loop_end::quit});
    close_all_nodes(nodes);
    std::string error;
    socket_handle again(connect_to_node("127.0.0.1", port, 500, error));
    EXPECT_LT(again.fd, 0);
}

TEST(network_loopback, a_display_that_cannot_listen_reports_and_retries) {
    std::string error;
    socket_handle holder(open_listen_socket(0, error));
    ASSERT_GE(holder.fd, 0) << error;
    const int port = socket_port(holder.fd);
    test_display display;
    std::atomic<int> errors{0};
    node_listener_hooks h = display.hooks(20);
    h.on_listen_error = [&](const std::string& e) {
        EXPECT_FALSE(e.empty());
        ++errors;
    };
    EXPECT_FALSE(start_node_listener(display.listener, port, h));
    EXPECT_TRUE(eventually([&] { return errors >= 2; }));
    holder.reset();
    EXPECT_TRUE(eventually([&] { return display.listener.port == port; }));
    node_list nodes = list_of({port});
    ASSERT_TRUE(connect_all_nodes(
        nodes, [] { return true; }, 20));
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_command(3)));
    EXPECT_TRUE(display.log.wait_for(1));
    close_all_nodes(nodes);
}

TEST(network_loopback, stop_wakes_a_listener_in_accept_and_in_receive) {
    auto idle = std::make_unique<test_display>();
    ASSERT_TRUE(idle->start());
    stop_node_listener(idle->listener);  // in accept
    EXPECT_TRUE(idle->listener.ended.load());

    auto busy = std::make_unique<test_display>();
    ASSERT_TRUE(busy->start());
    node_list nodes = list_of({busy->port()});
    ASSERT_TRUE(connect_all_nodes(nodes, once));
    EXPECT_TRUE(eventually([&] { return busy->connected == 1; }));
    stop_node_listener(busy->listener);  // in receive, the controller still connected
    EXPECT_TRUE(busy->listener.ended.load());
    EXPECT_TRUE(busy->ends_so_far().empty());  // stopping is not a lost connection
    close_all_nodes(nodes);
}

TEST(network_loopback, numeric_and_named_addresses) {
    const struct {
        const char* host;
        int port;
        bool ok;
        std::uint32_t address;  // host order
    } rows[] = {
        {"127.0.0.1", 50004, true, 0x7f000001}, {"10.1.2.3", 1, true, 0x0a010203},
        {"localhost", 65535, true, 0x7f000001}, {"127.0.0.1", 0, false, 0},
        {"127.0.0.1", 65536, false, 0},         {"", 50004, false, 0},
    };
    for (const auto& r : rows) {
        sockaddr_in a{};
        EXPECT_EQ(resolve_node_address(r.host, r.port, a), r.ok) << r.host << ":" << r.port;
        if (!r.ok) continue;
        EXPECT_EQ(ntohl(a.sin_addr.s_addr), r.address) << r.host;
        EXPECT_EQ(ntohs(a.sin_port), r.port) << r.host;
    }
}

// The controller's senders, on the program's own node list.
class network_senders : public ::testing::Test {
  protected:
    test_display displays[2];
    node_list saved;
    void SetUp() override {
        for (auto& d : displays) ASSERT_TRUE(d.start());
        saved = display_nodes;
        display_nodes = list_of({displays[0].port(), displays[1].port()});
        ASSERT_TRUE(connect_all_nodes(display_nodes, once));
    }
    void TearDown() override {
        close_all_nodes(display_nodes);
        display_nodes = saved;
    }
};

TEST_F(network_senders, every_sender_is_applied_the_same_on_each_display) {
    const std::uint8_t orbit[12] = {0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40};
    EXPECT_TRUE(send_command(7));
    EXPECT_TRUE(send_byte_setting(44, -1));
    EXPECT_TRUE(send_body_display_flags(3, 0x0f));
    EXPECT_TRUE(send_int_setting(2, 120));
    EXPECT_TRUE(send_float_setting(5, 0.5f));
    EXPECT_TRUE(send_double_setting(0, 1e-3));
    EXPECT_TRUE(send_target_point(1, 2, 3));
    EXPECT_TRUE(send_movie_position(-5));
    EXPECT_TRUE(send_blob(blob_orbit_camera, orbit, 12));
    EXPECT_TRUE(send_camera_record(quatd{1, 0, 0, 0}));
    EXPECT_TRUE(send_surface_view_angles(180, 45));
    EXPECT_TRUE(send_media_list_entry(0, "星", "説明"));
    {
        std::lock_guard<std::mutex> hold(send_lock);
        send_start_julian_date(2461000.5);
        send_ready_command();
    }
    const std::vector<std::string> expected = {
        "command 7",          "byte 44 -1",    "flags 3 15",
        "int 2 120",          "float 5 0.5",   "double 0 0.001",
        "target 1 2 3",       "seek -5",       "blob 0 12 00 00 80 3f",
        "camera 1 0 0 0",     "angles 180 45", "image-entry 星|説明 0",
        "double 1 2461000.5", "command 1"};
    for (auto& d : displays) {
        ASSERT_TRUE(d.log.wait_for(expected.size()));
        EXPECT_EQ(d.log.snapshot(), expected);
    }
}

TEST_F(network_senders, each_display_receives_its_own_media_path) {
    set_node_media_path(0, "/media/zero.mp4");
    set_node_media_path(1, "/media/one.mp4");
    set_node_media_path(2, "/media/controller.mp4");
    EXPECT_EQ(node_media_path(2), "/media/controller.mp4");
    EXPECT_TRUE(send_media_path_to_nodes(node_type_player_path, 4));
    set_node_media_path(1, "/images/one.png");
    EXPECT_TRUE(send_media_path_to_nodes(node_type_image_path, 2));
    ASSERT_TRUE(displays[0].log.wait_for(2));
    ASSERT_TRUE(displays[1].log.wait_for(2));
    EXPECT_EQ(displays[0].log.snapshot(),
              (std::vector<std::string>{"player /media/zero.mp4", "image 2 /media/zero.mp4"}));
    EXPECT_EQ(displays[1].log.snapshot(),
              (std::vector<std::string>{"player /media/one.mp4", "image 2 /images/one.png"}));
}

namespace {

// A controller as raw bytes on one socket.
struct raw_controller {
    socket_handle socket;
    explicit raw_controller(int port) {
        std::string error;
        socket = socket_handle(connect_to_node("127.0.0.1", port, 1000, error));
    }
    bool send(const node_payload& payload) {
        const std::vector<std::uint8_t> frame = frame_node_payload(payload);
        return send_all(socket.fd, frame.data(), frame.size());
    }
    // True when the display closed this end within the limit.
    bool closed_by_display(int seconds = 5) {
        const timeval limit{seconds, 0};
        setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::uint8_t byte;
        return recv(socket.fd, &byte, 1, 0) == 0;
    }
};

}  // namespace

// A controller whose link died without closing never says so: a new controller that completes
// its start-up takes over once the old one has been quiet, and is held back while it is not.
TEST(network_loopback, a_new_controller_takes_over_from_one_gone_quiet) {
    test_display display;
    node_listener_hooks h = display.hooks();
    h.takeover_silence_ms = 400;
    ASSERT_TRUE(start_node_listener(display.listener, 0, h));
    raw_controller first(display.port());
    ASSERT_TRUE(first.send(encode_byte_setting(5, 1)));
    ASSERT_TRUE(display.log.wait_for(1));

    // While the first still talks, a second one's ready is refused and nothing of it applied.
    raw_controller early(display.port());
    ASSERT_TRUE(early.send(encode_byte_setting(5, 9)));
    ASSERT_TRUE(first.send(encode_byte_setting(5, 2)));
    ASSERT_TRUE(early.send(encode_command(node_command_ready)));
    EXPECT_TRUE(early.closed_by_display());
    ASSERT_TRUE(display.log.wait_for(2));

    // The first goes quiet (a pulled cable keeps its socket open); the next one takes over,
    // with what it sent before its ready applied in order.
    std::this_thread::sleep_for(500ms);
    raw_controller second(display.port());
    ASSERT_TRUE(second.send(encode_byte_setting(5, 3)));
    ASSERT_TRUE(second.send(encode_command(node_command_ready)));
    ASSERT_TRUE(display.log.wait_for(4));
    EXPECT_TRUE(first.closed_by_display());
    ASSERT_TRUE(second.send(encode_byte_setting(5, 4)));
    ASSERT_TRUE(display.log.wait_for(5));
    EXPECT_EQ(display.log.snapshot(), (std::vector<std::string>{"byte 5 1", "byte 5 2", "byte 5 3",
                                                                "command 1", "byte 5 4"}));
    EXPECT_EQ(display.connected.load(), 2);
    // The displaced controller is not reported as lost: the display is served all along.
    EXPECT_TRUE(display.ends_so_far().empty());
}

// A client that sends part of a frame and trickles on (or stops) loses its connection, and the
// port serves the next controller.
TEST(network_loopback, a_frame_that_does_not_complete_closes_the_connection) {
    test_display display;
    node_listener_hooks h = display.hooks();
    h.partial_frame_limit_ms = 300;
    ASSERT_TRUE(start_node_listener(display.listener, 0, h));
    raw_controller trickler(display.port());
    const std::vector<std::uint8_t> frame = frame_node_payload(encode_byte_setting(5, 1));
    // A byte every 100 ms: the display closes the connection after 300 ms, and a send may fail.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        if (!send_all(trickler.socket.fd, &frame[i], 1)) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(trickler.closed_by_display());
    EXPECT_TRUE(display.log.snapshot().empty());
    EXPECT_TRUE(eventually([&] { return display.ends_so_far().size() == 1; }));

    raw_controller next(display.port());
    ASSERT_TRUE(next.send(encode_byte_setting(5, 2)));
    ASSERT_TRUE(display.log.wait_for(1));
    EXPECT_EQ(display.log.snapshot(), std::vector<std::string>{"byte 5 2"});
}

// The accepted socket notices a dead link by itself.
TEST(network_loopback, the_display_side_socket_keeps_the_link_alive) {
    std::string error;
    socket_handle listening(open_listen_socket(0, error));
    ASSERT_GE(listening.fd, 0) << error;
    socket_handle client(connect_to_node("127.0.0.1", socket_port(listening.fd), 1000, error));
    ASSERT_GE(client.fd, 0) << error;
    ASSERT_TRUE(set_keepalive(client.fd, 2, 1, 3, 5000));
    int on = 0;
    socklen_t len = sizeof on;
    ASSERT_EQ(getsockopt(client.fd, SOL_SOCKET, SO_KEEPALIVE, &on, &len), 0);
    EXPECT_EQ(on, 1);
}

// One display that stops reading holds up neither the controller nor the other displays: each
// display has its own queue, and the one that lets too much wait is dropped.
TEST(network_loopback, a_display_that_stops_reading_holds_up_no_one) {
    test_display good;
    ASSERT_TRUE(good.start());
    // Accepted by the kernel with a small window, never read.
    std::string error;
    socket_handle stalled(open_listen_socket(0, error));
    ASSERT_GE(stalled.fd, 0) << error;
    const int small = 4096;
    setsockopt(stalled.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    node_list nodes = list_of({good.port(), socket_port(stalled.fd)});
    ASSERT_TRUE(connect_all_nodes(nodes, once));

    // Far more than the stalled display's buffers take: a send that waited on it would take
    // five seconds for each message once they are full. The good display keeps up, in chunks.
    const std::string long_title(900, 'x');
    std::chrono::steady_clock::duration longest{};
    int sent = 0;
    for (int chunk = 0; chunk < 120 && nodes.nodes[1].socket >= 0; ++chunk) {
        for (int i = 0; i < 200; ++i, ++sent) {
            const auto start = std::chrono::steady_clock::now();
            broadcast_to_nodes(nodes, encode_media_list_entry(3, long_title, std::to_string(sent)));
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
        }
        ASSERT_TRUE(good.log.wait_for(static_cast<std::size_t>(sent), 10s));
    }
    EXPECT_LT(longest, 1s);
    EXPECT_EQ(nodes.nodes[1].socket, -1);  // dropped once too much waited for it
    EXPECT_GE(nodes.nodes[0].socket, 0);
    EXPECT_EQ(good.log.snapshot().size(), static_cast<std::size_t>(sent));
    close_all_nodes(nodes);
}

// A dropped display machine is connected again and first given the controller's state, so that
// it ends where the others are.
TEST(network_loopback, a_dropped_display_comes_back_in_the_controllers_state) {
    auto first = std::make_unique<test_display>();
    ASSERT_TRUE(first->start());
    const int port = first->port();
    node_list nodes = list_of({port});
    ASSERT_TRUE(connect_all_nodes(nodes, once));
    first.reset();  // the display machine goes away
    for (int i = 0; i < 100 && nodes.nodes[0].socket >= 0; ++i) {
        broadcast_to_nodes(nodes, encode_byte_setting(5, 1));
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(nodes.nodes[0].socket, -1);

    std::mutex lock;
    const auto state = [] {
        return std::vector<node_payload>{encode_byte_setting(5, 7), encode_command(1)};
    };
    EXPECT_EQ(reconnect_dropped_nodes(nodes, lock, nullptr, state), 0);  // nobody there yet
    test_display back;
    ASSERT_TRUE(back.start(port));
    EXPECT_EQ(reconnect_dropped_nodes(nodes, lock, nullptr, state), 1);
    EXPECT_TRUE(broadcast_to_nodes(nodes, encode_byte_setting(5, 8)));
    ASSERT_TRUE(back.log.wait_for(3));
    EXPECT_EQ(back.log.snapshot(),
              (std::vector<std::string>{"byte 5 7", "command 1", "byte 5 8"}));
    close_all_nodes(nodes);
}
