// A show on loopback with real processes: one controller and three display machines, each in
// its own directory with its own port and window, watched through their traces and windows.
// With CELVAN_TRACE set the controller traces "sent <setting> = <value>" for every message it
// sends and a display machine "applied <setting> = <value>" for every message it has applied.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <map>

#include "core/node_codec.h"
#include "platform/net_socket.h"
#include "program_harness.h"

namespace {

// The text after the count-th occurrence of marker (the whole text for 0; "" when missing).
std::string after_occurrence(const std::string& text, const std::string& marker,
                             std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        at = text.find(marker, i == 0 ? 0 : at + 1);
        if (at == std::string::npos) return {};
    }
    return text.substr(at);
}

// The last value of every setting in the lines "celvan: <verb> <setting> = <value>".
using setting_values = std::map<std::string, std::string>;
setting_values last_values(const std::string& text, const std::string& verb) {
    setting_values values;
    const std::string prefix = "celvan: " + verb + " ";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::size_t equals = line.find(" = ");
        if (equals == std::string::npos) continue;
        values[line.substr(prefix.size(), equals - prefix.size())] = line.substr(equals + 3);
    }
    return values;
}

// The settings of sent that a display holds otherwise, as "<setting>: <sent> / <applied>".
std::string differences(const setting_values& sent, const setting_values& applied) {
    std::string text;
    for (const auto& [setting, value] : sent) {
        const auto found = applied.find(setting);
        const std::string held = found == applied.end() ? "(none)" : found->second;
        if (held != value) text += setting + ": " + value + " / " + held + "\n";
    }
    return text;
}

template <typename Test>
bool eventually(Test test, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (test()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return test();
}

struct machine {
    std::string directory;
    pid_t pid = -1;
    int starts = 0;

    ~machine() { kill_now(); }
    std::string log() const { return directory + "/run" + std::to_string(starts) + ".log"; }
    std::string output() const { return read_file(log()); }

    void start() {
        ++starts;
        pid = spawn_program(directory, log());
    }
    // True when text appears count times in the current run's log in time.
    bool wait_for(const std::string& text, std::chrono::seconds timeout,
                  std::size_t count = 1) const {
        return eventually([&] { return occurrences(output(), text) >= count; }, timeout);
    }
    bool running() {
        if (pid <= 0) return false;
        if (waitpid(pid, nullptr, WNOHANG) == 0) return true;
        pid = -1;
        return false;
    }
    void kill_now() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Exit status, or -1 when the program did not end in time (or was never started, or
    // was killed): without a pid, waitpid(-1) would reap another machine.
    int wait_exit(std::chrono::seconds timeout) {
        if (pid <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    // The settings this run has sent, once no new one has come for a while (damped motion
    // goes on after its key is released).
    setting_values settled_sent_values() const {
        std::size_t before = occurrences(output(), "celvan: sent ");
        const auto end = std::chrono::steady_clock::now() + exit_timeout;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(700ms);
            const std::size_t now = occurrences(output(), "celvan: sent ");
            if (now == before) break;
            before = now;
        }
        return last_values(output(), "sent");
    }
};

void write_servers(const std::string& directory, const std::vector<int>& ports) {
    std::ofstream servers(directory + "/servers.dat");
    for (int port : ports) servers << "127.0.0.1 " << port << "\n";
}

// The shown top-level windows of a process, whatever their titles (a question box has its own).
std::vector<Window> shown_windows(Display* display, pid_t pid) {
    return process_windows(display, pid, [&](Window w) { return window_shown(display, w); });
}

// The wire effect of "Exit All" on one display machine, sent as a controller would.
bool send_quit(int port) {
    std::string error;
    socket_handle s(connect_to_node("127.0.0.1", port, 5000, error));
    if (s.fd < 0) return false;
    const auto frame = frame_node_payload(encode_command(node_command_quit));
    return send_all(s.fd, frame.data(), frame.size());
}

class network_program : public program_fixture {
  protected:
    void SetUp() override {
        program_fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (int i = 0; i < 3; ++i) {
            displays[i].directory = root.path + "/display" + std::to_string(i);
            std::filesystem::create_directories(displays[i].directory);
            ports.push_back(free_port());
            std::ofstream ini(displays[i].directory + "/celvan.ini");
            ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=0\nPort="
                << ports.back() << "\n[Window]\nWinX=" << placement(i).x
                << "\nWinY=" << placement(i).y << "\nWinW=320\nWinH=240\n";
        }
        controller.directory = root.path + "/controller";
        std::filesystem::create_directories(controller.directory);
        std::ofstream ini(controller.directory + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=1\n"
               "[Window]\nWinX=10\nWinY=300\nWinW=320\nWinH=240\n";
    }

    static window_place placement(int display) { return {10 + 330 * display, 10, 320, 240}; }

    // The controller's window, once it has drawn.
    Window start_controller(const std::vector<int>& served) {
        write_servers(controller.directory, served);
        controller.start();
        if (!controller.wait_for("first frame drawn", start_timeout)) return 0;
        return wait_for_main_window(x.display, controller.pid);
    }

    // Every display of the list holds, after its connected-th controller connection, the last
    // value of every setting the controller's current run has sent.
    void expect_displays_hold_controller_settings(const char* when,
                                                  std::initializer_list<int> which,
                                                  std::size_t connected) {
        SCOPED_TRACE(when);
        const setting_values sent = controller.settled_sent_values();
        for (int i : which) {
            std::string missing;
            const bool same = eventually(
                [&] {
                    const std::string since =
                        after_occurrence(displays[i].output(), "controller connected", connected);
                    missing = differences(sent, last_values(since, "applied"));
                    return missing.empty();
                },
                exit_timeout);
            EXPECT_TRUE(same) << "display " << i << " (setting: sent / applied):\n" << missing;
        }
    }

    machine displays[3];
    machine controller;
    std::vector<int> ports;
};

TEST_F(network_program, displays_follow_the_controller_through_losses_and_end_on_quit) {
    for (auto& d : displays) d.start();
    for (auto& d : displays)
        ASSERT_TRUE(d.wait_for("waiting for the controller", start_timeout)) << d.output();
    const Window first = start_controller(ports);
    ASSERT_NE(first, 0u) << controller.output();
    // The handshake: every display gets the ready command and opens its window where its own
    // configuration puts it.
    EXPECT_EQ(occurrences(controller.output(), "connected to 127.0.0.1"), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(displays[i].wait_for("controller connected", start_timeout))
            << displays[i].output();
        ASSERT_TRUE(displays[i].wait_for("first frame drawn", start_timeout))
            << displays[i].output();
        const std::vector<Window> windows = celvan_windows(x.display, displays[i].pid);
        ASSERT_EQ(windows.size(), 1u) << "display " << i;
        const window_place at = place_of(x.display, windows[0]), wanted = placement(i);
        EXPECT_EQ(std::tie(at.x, at.y, at.width, at.height),
                  std::tie(wanted.x, wanted.y, wanted.width, wanted.height))
            << "display " << i;
    }

    // Keys on the controller: key help on, city lights toggled, the view turned for a while.
    ASSERT_TRUE(send_keys(first, "key F1 key L keydown Left sleep 0.4 keyup Left"));
    ASSERT_TRUE(controller.wait_for("sent byte setting 37 key_help_shown = 1", exit_timeout))
        << controller.output();
    const setting_values sent = controller.settled_sent_values();
    for (const char* setting : {"byte setting 37 key_help_shown", "body flags 0", "surface angles"})
        EXPECT_TRUE(sent.count(setting)) << setting << " not sent:\n" << controller.output();
    expect_displays_hold_controller_settings("first controller", {0, 1, 2}, 1);

    // A display dies: the controller goes on serving the others.
    displays[2].kill_now();
    ASSERT_TRUE(send_keys(first, "key F1 keydown Right sleep 0.3 keyup Right key F1"));
    ASSERT_TRUE(controller.wait_for("sent byte setting 37 key_help_shown = 1", exit_timeout, 2))
        << controller.output();
    EXPECT_TRUE(controller.running()) << controller.output();
    EXPECT_TRUE(controller.wait_for(":" + std::to_string(ports[2]) + " dropped", exit_timeout))
        << controller.output();
    expect_displays_hold_controller_settings("a display lost", {0, 1}, 1);
    setting_values first_settings = controller.settled_sent_values();

    // The controller dies: the displays keep what they had and wait for the next one.
    controller.kill_now();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(displays[i].wait_for("controller connection lost", exit_timeout))
            << displays[i].output();
        EXPECT_TRUE(displays[i].running());
        EXPECT_EQ(celvan_windows(x.display, displays[i].pid).size(), 1u) << "display " << i;
    }

    // A new controller is accepted, and what it changes reaches the displays: key help goes
    // off (on, then off again) where the first controller left it on.
    const Window second = start_controller({ports[0], ports[1]});
    ASSERT_NE(second, 0u) << controller.output();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(displays[i].wait_for("controller connected", start_timeout, 2))
            << displays[i].output();
    EXPECT_EQ(first_settings["byte setting 37 key_help_shown"], "1");
    ASSERT_TRUE(send_keys(second, "key F1 key F1 keydown Up sleep 0.3 keyup Up"));
    ASSERT_TRUE(controller.wait_for("sent byte setting 37 key_help_shown = 0", exit_timeout))
        << controller.output();
    expect_displays_hold_controller_settings("second controller", {0, 1}, 2);

    // Esc asks whether to end; Yes ends the controller with 0, and the displays wait again.
    ASSERT_TRUE(send_keys(second, "key Escape"));
    bool answered = false;
    const bool question_closed = eventually(
        [&] {
            bool shown = false;
            for (Window w : shown_windows(x.display, controller.pid)) {
                if (w == second) continue;
                shown = true;
                answered = send_keys(w, "key y") || answered;
            }
            if (shown) std::this_thread::sleep_for(300ms);
            return answered && !shown;
        },
        exit_timeout);
    EXPECT_TRUE(question_closed) << controller.output();
    EXPECT_EQ(controller.wait_exit(exit_timeout), 0) << controller.output();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(displays[i].wait_for("controller connection lost", exit_timeout, 2))
            << displays[i].output();

    // "Exit All" reaches a display machine as the quit command: each one ends with 0.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(send_quit(ports[static_cast<std::size_t>(i)])) << "display " << i;
        EXPECT_EQ(displays[i].wait_exit(exit_timeout), 0) << displays[i].output();
        EXPECT_TRUE(displays[i].output().find("quit received") != std::string::npos)
            << displays[i].output();
    }
}

}  // namespace

namespace {

// Display machines that misbehave, on loopback: each answers on its own port and then stalls
// (never reads), trickles (a byte a second), closes every connection at once, or vanishes
// (reads for a while, then takes its port away).
enum class fake_kind { stall, trickle, close_at_once, vanish };

struct fake_display {
    fake_kind kind;
    socket_handle listening;
    int port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;

    explicit fake_display(fake_kind k) : kind(k) {
        std::string error;
        listening = socket_handle(open_listen_socket(0, error));
        if (kind == fake_kind::stall) {
            const int small = 4096;
            setsockopt(listening.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        port = socket_port(listening.fd);
        thread = std::thread([this] { run(); });
    }
    ~fake_display() {
        stop = true;
        thread.join();
    }
    void run() {
        std::vector<socket_handle> held;
        const auto started = std::chrono::steady_clock::now();
        while (!stop) {
            pollfd p{listening.fd, POLLIN, 0};
            if (listening.fd >= 0 && poll(&p, 1, 100) > 0) {
                socket_handle c(accept(listening.fd, nullptr, nullptr));
                if (c.fd >= 0 && kind != fake_kind::close_at_once) held.push_back(std::move(c));
            } else if (listening.fd < 0) {
                std::this_thread::sleep_for(100ms);
            }
            std::uint8_t buffer[4096];
            for (socket_handle& c : held) {
                if (kind == fake_kind::trickle) {
                    pollfd q{c.fd, POLLIN, 0};
                    if (poll(&q, 1, 0) > 0) recv(c.fd, buffer, 1, 0);
                } else if (kind == fake_kind::vanish) {
                    while (recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
                    }
                }
            }
            if (kind == fake_kind::trickle) std::this_thread::sleep_for(900ms);
            if (kind == fake_kind::vanish && std::chrono::steady_clock::now() - started > 8s) {
                held.clear();
                listening.reset();
            }
        }
    }
};

}  // namespace

// A show that must not freeze: a controller, three real display machines and nine that stall,
// trickle, close at once or vanish, keys held for a while, one real display killed and started
// again. The controller keeps serving, the good displays apply every setting, and the display
// that came back ends in the controller's state.
TEST_F(network_program, a_show_goes_on_with_misbehaving_display_machines) {
    for (auto& d : displays) d.start();
    for (auto& d : displays)
        ASSERT_TRUE(d.wait_for("waiting for the controller", start_timeout)) << d.output();
    std::vector<std::unique_ptr<fake_display>> fakes;
    for (fake_kind k : {fake_kind::stall, fake_kind::stall, fake_kind::trickle, fake_kind::trickle,
                        fake_kind::close_at_once, fake_kind::close_at_once, fake_kind::vanish,
                        fake_kind::vanish, fake_kind::vanish})
        fakes.push_back(std::make_unique<fake_display>(k));
    std::vector<int> served = ports;
    for (const auto& f : fakes) served.push_back(f->port);
    const Window view = start_controller(served);
    ASSERT_NE(view, 0u) << controller.output();

    std::size_t angles = 0;
    for (int round = 0; round < 6; ++round) {
        if (round == 2) displays[2].kill_now();
        if (round == 4) displays[2].start();
        ASSERT_TRUE(send_keys(view, round % 2 ? "keydown Left sleep 2 keyup Left key F1"
                                              : "keydown Up sleep 2 keyup Up key F1"));
        // The tick and the link went on all through the hold: the view turned on every
        // good display as it did on the controller.
        const std::size_t now = occurrences(controller.output(), "sent surface angles");
        EXPECT_GT(now, angles + 3) << "round " << round;
        angles = now;
        EXPECT_TRUE(controller.running()) << controller.output();
    }
    const std::string said = controller.output();
    expect_displays_hold_controller_settings("good displays", {0, 1}, 1);

    // The display that came back was given the controller's state.
    ASSERT_TRUE(controller.wait_for("reconnected to 127.0.0.1:" + std::to_string(ports[2]),
                                    exit_timeout))
        << said;
    const setting_values sent = controller.settled_sent_values();
    setting_values kept;
    for (const auto& [setting, value] : sent)
        if (setting.rfind("byte setting", 0) == 0 || setting.rfind("body flags", 0) == 0 ||
            setting == "surface angles" || setting == "camera")
            kept[setting] = value;
    std::string missing;
    EXPECT_TRUE(eventually(
        [&] {
            missing = differences(kept, last_values(displays[2].output(), "applied"));
            return missing.empty();
        },
        exit_timeout))
        << "display 2 (setting: sent / applied):\n"
        << missing;
}
