// The real program with the default data set and the spacecraft directory: a display machine,
// driven from here as a controller would, targets Voyager I on 1979-03-05 and shows it beside
// Jupiter, with its trajectory while the trajectory display is on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "program_harness.h"

namespace {

using payload = std::vector<std::uint8_t>;

payload command(int code) {
    return {1, static_cast<std::uint8_t>(code)};
}
payload byte_setting(int id, int value) {
    return {2, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(value)};
}
payload double_setting(int id, double value) {
    payload p{6, static_cast<std::uint8_t>(id)};
    p.resize(17);
    std::memcpy(p.data() + 9, &value, 8);  // the wire is little-endian, as the machines are
    return p;
}
payload trajectory_switch(int craft, bool on) {
    return {9, 1, static_cast<std::uint8_t>(craft), static_cast<std::uint8_t>(on)};
}
payload identity_start_orientation() {
    payload p{9, 2};
    const double q[4] = {1, 0, 0, 0};
    p.resize(2 + sizeof q);
    std::memcpy(p.data() + 2, q, sizeof q);
    return p;
}

struct controller {
    int fd = -1;
    ~controller() {
        if (fd >= 0) close(fd);
    }
    bool connect_to(int port, std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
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

struct picture {
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> pixels;
    const std::array<int, 3>& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

std::optional<picture> capture(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.width <= 0 || a.height <= 0)
        return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    picture p{a.width, a.height, {}};
    p.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            p.pixels[static_cast<std::size_t>(y) * a.width + x] = {
                static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
        }
    XDestroyImage(image);
    return p;
}

void keep_shot(const picture& p, const std::string& name) {
    const char* directory = std::getenv("CELVAN_SCENE_SHOTS");
    if (!directory) return;
    std::ofstream out(std::string(directory) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (const auto& c : p.pixels)
        for (const int v : c) out.put(static_cast<char>(v));
}

// What the view shows around its centre, where the target stands.
struct craft_finding {
    int trajectory = 0;        // yellow line pixels
    int trajectory_near = 0;   // of them within 12 pixels of the centre: the line ends there
    int planet = 0;            // bright, not yellow: Jupiter's lit disc
    double planet_offset = 0;  // of its centroid from the centre, in view heights
};

craft_finding look(const picture& p) {
    craft_finding f;
    double sx = 0, sy = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto& c = p.at(x, y);
            const bool yellow = c[0] > 150 && c[1] > 150 && c[2] < 80;
            if (yellow) {
                ++f.trajectory;
                if (std::hypot(x - p.width / 2.0, y - p.height / 2.0) < 12) ++f.trajectory_near;
            } else if (std::max({c[0], c[1], c[2]}) >= 90) {
                ++f.planet;
                sx += x;
                sy += y;
            }
        }
    if (f.planet > 0)
        f.planet_offset =
            std::hypot(sx / f.planet - p.width / 2.0, sy / f.planet - p.height / 2.0) / p.height;
    return f;
}

// Captures until two in a row agree and the test holds, or 30 s pass.
template <class Test>
std::optional<picture> settled(Display* display, Window window, Test accept) {
    std::optional<picture> last, kept;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(500ms);
        std::optional<picture> now = capture(display, window);
        if (now && last && now->pixels == last->pixels) {
            kept = now;
            if (accept(*now)) return now;
        }
        last = std::move(now);
    }
    return kept ? kept : last;
}

std::string spacecraft_directory() {
    if (const char* d = std::getenv("CELVAN_SPACECRAFT_DIR")) return d;
    if (const char* d = std::getenv("CELVAN_DATA_DIR")) return std::string(d) + "/../spacecraft";
    return "";
}

}  // namespace

TEST(spacecraft_program, voyager_i_on_1979_03_05_is_beside_jupiter) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    const char* data = std::getenv("CELVAN_DATA_DIR");
    if (!data) GTEST_SKIP() << "no default data set (CELVAN_DATA_DIR)";
    const std::string craft = spacecraft_directory();
    if (!std::ifstream(craft + "/Voyager_I.pth") || !std::ifstream(craft + "/Voyager.3ds"))
        GTEST_SKIP() << "no spacecraft directory (scripts/build-data, or CELVAN_SPACECRAFT_DIR)";
    temp_directory directory;
    ASSERT_FALSE(directory.path.empty());
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", directory.path.c_str(), 1);
    x_display x;
    ASSERT_NE(x.display, nullptr);
    const int port = 45000 + (getpid() % 4000) * 4 + 3;
    {
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\nLanguage=English\n[Network]\nNetworkMode=1\nControler="
               "0\nPort="
            << port
            << "\n[Window]\nWinX=20\nWinY=20\nWinW=480\nWinH=360\n[Directory]\nData=" << data
            << "/\nSpacecraft=" << craft << "/\n";
        if (const char* textures = std::getenv("CELVAN_TEXTURE_DIR"))
            ini << "Textures=" << textures << "/\n";
    }
    program display;
    start(display, directory.path, "display.log");
    controller link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display.output();
    // 1979-03-05 12:05 UT, Voyager I's closest approach: 348,890 km from Jupiter's centre.
    const double jd = 2443938.0035;
    // The camera 1.5 million km from the craft: a view distance of 2000 / 617.3 of that.
    const double view_distance_pc = 1.5e6 * 2000 / 617.3 / 3.0856775814913673e13;
    ASSERT_TRUE(link.send_message(identity_start_orientation()));
    ASSERT_TRUE(link.send_message(command(1)));
    ASSERT_TRUE(link.send_message(double_setting(1, jd)));
    ASSERT_TRUE(link.send_message(command(17)));          // take off
    ASSERT_TRUE(link.send_message(byte_setting(3, 17)));  // target Voyager I
    ASSERT_TRUE(link.send_message(trajectory_switch(2, true)));
    ASSERT_TRUE(link.send_message(double_setting(0, view_distance_pc)));
    ASSERT_TRUE(link.send_message(command(4)));
    ASSERT_TRUE(display.wait_for("window shown", start_timeout)) << display.output();
    const Window view = wait_for_main_window(x.display, display.pid);
    ASSERT_NE(view, 0u) << display.output();
    const std::optional<picture> on = settled(x.display, view, [](const picture& p) {
        const craft_finding f = look(p);
        return f.trajectory_near > 3 && f.planet > 200;
    });
    ASSERT_TRUE(on.has_value());
    keep_shot(*on, "voyager_jupiter");
    const craft_finding with_line = look(*on);
    EXPECT_GT(with_line.trajectory_near, 3) << "the trajectory does not end at the view's centre";
    EXPECT_GT(with_line.planet, 200) << "no Jupiter";
    // 348,890 km seen from 1.5 million km: about 13 degrees off the centre of a 45-degree view.
    EXPECT_LT(with_line.planet_offset, 0.45) << "Jupiter is not beside the craft";

    ASSERT_TRUE(link.send_message(trajectory_switch(2, false)));
    ASSERT_TRUE(link.send_message(command(4)));
    // A few yellowish star pixels stay; the line goes.
    const auto line_gone = [&](const picture& p) {
        const craft_finding f = look(p);
        return f.trajectory_near == 0 && f.trajectory * 10 < with_line.trajectory;
    };
    const std::optional<picture> off = settled(x.display, view, line_gone);
    ASSERT_TRUE(off.has_value());
    keep_shot(*off, "voyager_jupiter_no_line");
    EXPECT_TRUE(line_gone(*off)) << "the trajectory stays after its display was turned off";
    EXPECT_GT(look(*off).planet, 200);
    link.send_message(command(2));
    EXPECT_EQ(display.wait_exit(exit_timeout), 0) << display.output();
}
