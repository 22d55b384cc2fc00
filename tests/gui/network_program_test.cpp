// A show on loopback with real processes: one controller and three display machines, each in
// its own directory with its own port and window, watched through their traces.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/net_socket.h"

namespace {

using namespace std::chrono_literals;

// Sanitizer builds start slowly.
constexpr auto start_timeout = 90s;
constexpr auto exit_timeout = 30s;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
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
        const std::string log_path = log();
        pid = fork();
        if (pid == 0) {
            if (chdir(directory.c_str()) != 0) _exit(126);
            const int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(126);
            dup2(fd, 2);
            dup2(fd, 1);
            setenv("CELVAN_TRACE", "1", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execl(CELVAN_PROGRAM, "celvan", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // True when text appears count times in the current run's log in time.
    bool wait_for(const std::string& text, std::chrono::seconds timeout,
                  std::size_t count = 1) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (occurrences(output(), text) >= count) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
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
    int terminate() {
        kill(pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + exit_timeout;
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
};

int free_port() {
    std::string error;
    socket_handle s(open_listen_socket(0, error));
    return socket_port(s.fd);
}

void write_servers(const std::string& directory, const std::vector<int>& ports) {
    std::ofstream servers(directory + "/servers.dat");
    for (int port : ports) servers << "127.0.0.1 " << port << "\n";
}

}  // namespace

TEST(network_program, a_controller_and_three_displays_connect_survive_losses_and_reconnect) {
    char pattern[] = "/tmp/celvan-net-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    machine displays[3];
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        displays[i].directory = root + "/display" + std::to_string(i);
        std::filesystem::create_directories(displays[i].directory);
        ports.push_back(free_port());
        std::ofstream ini(displays[i].directory + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=0\nPort="
            << ports.back() << "\n[Window]\nWinX=" << 10 + 330 * i
            << "\nWinY=10\nWinW=320\nWinH=240\n";
    }
    machine controller;
    controller.directory = root + "/controller";
    std::filesystem::create_directories(controller.directory);
    {
        std::ofstream ini(controller.directory + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=1\n"
               "[Window]\nWinX=10\nWinY=300\nWinW=320\nWinH=240\n";
    }
    write_servers(controller.directory, ports);

    for (auto& d : displays) d.start();
    for (auto& d : displays)
        ASSERT_TRUE(d.wait_for("waiting for the controller", start_timeout)) << d.output();
    controller.start();
    // The handshake: every display gets the ready command and opens its window.
    for (auto& d : displays) {
        EXPECT_TRUE(d.wait_for("controller connected", start_timeout)) << d.output();
        EXPECT_TRUE(d.wait_for("window shown", start_timeout)) << d.output();
    }
    ASSERT_TRUE(controller.wait_for("first frame drawn", start_timeout)) << controller.output();
    EXPECT_EQ(occurrences(controller.output(), "connected to 127.0.0.1"), 3u);

    // A display dies: the controller goes on.
    displays[2].kill_now();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(controller.running());

    // The controller dies: the displays wait for the next one, which they accept.
    controller.kill_now();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(displays[i].wait_for("controller connection lost", exit_timeout))
            << displays[i].output();
        // One frame is drawn on the loss, so that the waiting caption shows.
        EXPECT_TRUE(displays[i].wait_for("first frame drawn", start_timeout))
            << displays[i].output();
        EXPECT_TRUE(displays[i].running());
    }
    write_servers(controller.directory, {ports[0], ports[1]});
    controller.start();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(displays[i].wait_for("controller connected", start_timeout, 2))
            << displays[i].output();
    ASSERT_TRUE(controller.wait_for("first frame drawn", start_timeout)) << controller.output();

    EXPECT_EQ(controller.terminate(), 0) << controller.output();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(displays[i].terminate(), 0) << displays[i].output();
    std::filesystem::remove_all(root);
}
