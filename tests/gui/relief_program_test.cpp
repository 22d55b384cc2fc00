// The running program on the Earth's relief: a display machine, driven over its port by a
// controller made here from the wire format, starts landed at the default site and must stand
// on the relief there (its trace gives the height the view anchor used).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <regex>

#include "program_harness.h"

namespace {

using payload = std::vector<std::uint8_t>;

void put_le(payload& p, std::size_t at, const void* value, std::size_t size) {
    if (p.size() < at + size) p.resize(at + size);
    std::memcpy(p.data() + at, value, size);  // the machines of a show are little-endian
}

payload command_message(int code) {
    return {1, static_cast<std::uint8_t>(code)};
}
payload double_setting(int id, double value) {
    payload p{6, static_cast<std::uint8_t>(id)};
    put_le(p, 9, &value, 8);
    return p;
}
payload identity_start_orientation() {
    payload p{9, 2};
    const double q[4] = {1, 0, 0, 0};
    put_le(p, 2, q, sizeof q);
    return p;
}

struct controller_link {
    int fd = -1;
    ~controller_link() {
        if (fd >= 0) close(fd);
    }
    bool connect_to(int port, std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                const int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                return true;
            }
            close(fd);
            fd = -1;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    bool send_message(const payload& p) {
        const std::int32_t n = static_cast<std::int32_t>(p.size());
        std::uint8_t frame[4];
        std::memcpy(frame, &n, 4);
        return send(fd, frame, 4, MSG_NOSIGNAL) == 4 &&
               send(fd, p.data(), p.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(p.size());
    }
};

int port_for(int offset) {
    return 47000 + (getpid() % 4000) * 4 + offset;
}

}  // namespace

TEST(relief_program, lands_on_the_relief_at_the_default_site) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    const char* data = std::getenv("CELVAN_DATA_DIR");
    if (!data) GTEST_SKIP() << "no default data set (CELVAN_DATA_DIR)";
    if (!std::ifstream(std::string(data) + "/earth_topo.dat"))
        GTEST_SKIP() << "the data set has no earth_topo.dat (scripts/build-data makes it)";
    temp_directory directory;
    ASSERT_FALSE(directory.path.empty());
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", directory.path.c_str(), 1);
    x_display x;
    ASSERT_NE(x.display, nullptr);
    const int port = port_for(1);
    {
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\nLanguage=English\n[Network]\nNetworkMode=1\n"
               "Controler=0\nPort="
            << port << "\n[Window]\nWinX=40\nWinY=40\nWinW=480\nWinH=360\n[Directory]\nData="
            << data << "/\n";
        if (const char* textures = std::getenv("CELVAN_TEXTURE_DIR"))
            ini << "Textures=" << textures << "/\n";
    }
    program display;
    start(display, directory.path, "display.log");
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display.output();
    ASSERT_TRUE(link.send_message(identity_start_orientation()));
    ASSERT_TRUE(link.send_message(command_message(1)));            // ready
    ASSERT_TRUE(link.send_message(double_setting(1, 2461061.2)));  // a date
    ASSERT_TRUE(link.send_message(command_message(4)));            // draw

    // Landed at the default site (139.54 E, 35.67 N, west of Tokyo): the anchor stands on the
    // relief there, tens to hundreds of metres up in a 30 km sample of the Kanto plain's edge.
    ASSERT_TRUE(display.wait_for("landing relief: planet 2", start_timeout)) << display.output();
    std::smatch m;
    const std::string log = display.output();
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(stands (-?[0-9.]+) m above)")));
    const double metres = std::stod(m[1]);
    EXPECT_GT(metres, 1) << "the landing place is at the sphere, not on the relief";
    EXPECT_LT(metres, 2000);

    ASSERT_TRUE(display.wait_for("window shown", start_timeout)) << display.output();
    link.send_message(command_message(2));  // quit
    EXPECT_EQ(display.wait_exit(exit_timeout), 0) << display.output();
}
