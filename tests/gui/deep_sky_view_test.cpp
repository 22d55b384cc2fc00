// The running program at the deep sky: a display machine, driven over its port by a controller
// made here from the wire format, is sent to the M13 view target close up (the cluster's
// star-by-star model must show) and out to 3 Mpc (the nearby galaxies must show).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "foundation/math3d.h"
#include "program_harness.h"

namespace {

using payload = std::vector<std::uint8_t>;

void put_le(payload& p, std::size_t at, const void* value, std::size_t size) {
    if (p.size() < at + size) p.resize(at + size);
    std::memcpy(p.data() + at, value, size);  // the machines of a show are little-endian
}

payload byte_setting(int id, int value) {
    return {2, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(value)};
}
payload command_message(int code) {
    return {1, static_cast<std::uint8_t>(code)};
}
payload double_setting(int id, double value) {
    payload p{6, static_cast<std::uint8_t>(id)};
    put_le(p, 9, &value, 8);
    return p;
}
payload target_point(const vec3d& v) {
    payload p{7, 0};
    const float xyz[3] = {static_cast<float>(v.x), static_cast<float>(v.y),
                          static_cast<float>(v.z)};
    put_le(p, 5, xyz, sizeof xyz);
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

struct grey_picture {
    int width = 0, height = 0;
    std::vector<int> value;  // brightest channel
    int at(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
    double mean(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += at(x, y);
        return sum / ((x1 - x0) * (y1 - y0));
    }
};

std::optional<grey_picture> capture(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.width <= 0 || a.height <= 0)
        return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    grey_picture p;
    p.width = a.width;
    p.height = a.height;
    p.value.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            p.value[static_cast<std::size_t>(y) * a.width + x] = static_cast<int>(
                std::max({(v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff}));
        }
    XDestroyImage(image);
    return p;
}

void keep_shot(const grey_picture& p, const std::string& name) {
    const char* directory = std::getenv("CELVAN_SCENE_SHOTS");
    if (!directory) return;
    std::ofstream out(std::string(directory) + "/" + name + ".pgm", std::ios::binary);
    out << "P5\n" << p.width << " " << p.height << "\n255\n";
    for (int v : p.value) out.put(static_cast<char>(v));
}


int lit_pixels(const grey_picture& p, int level) {
    return static_cast<int>(std::count_if(p.value.begin(), p.value.end(),
                                          [&](int v) { return v > level; }));
}

int port_for(int offset) {
    return 45000 + (getpid() % 4000) * 4 + offset;
}


// Starts a display machine with the data set, connected and taken off into space; the caller
// aims it and sends "draw".
struct deep_sky_session {
    temp_directory directory;
    x_display x;
    program display;
    controller_link link;
    bool open(int port_offset) {
        if (directory.path.empty() || !x.display) return false;
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", directory.path.c_str(), 1);
        const int port = port_for(port_offset);
        {
            std::ofstream ini(directory.path + "/celvan.ini");
            ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=0\nPort="
                << port << "\n[Window]\nWinX=40\nWinY=40\nWinW=480\nWinH=360\n[Directory]\nData="
                << std::getenv("CELVAN_DATA_DIR") << "/\n";
            if (const char* textures = std::getenv("CELVAN_TEXTURE_DIR"))
                ini << "Textures=" << textures << "/\n";
        }
        start(display, directory.path, "display.log");
        return link.connect_to(port, start_timeout) &&
               link.send_message(identity_start_orientation()) &&
               link.send_message(command_message(1)) &&             // ready
               link.send_message(double_setting(1, 2461061.0)) &&  // a date
               link.send_message(command_message(17));             // take off
    }
    // Captures until `enough` holds or 30 s pass.
    template <typename F>
    std::optional<grey_picture> capture_until(F enough) {
        if (!display.wait_for("window shown", start_timeout)) return std::nullopt;
        const Window main_window = wait_for_main_window(x.display, display.pid);
        if (main_window == 0) return std::nullopt;
        const Window child = view_of(x.display, main_window);
        const Window view = child ? child : main_window;
        std::optional<grey_picture> shot;
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            shot = capture(x.display, view);
            if (shot && enough(*shot)) break;
            std::this_thread::sleep_for(500ms);
        }
        return shot;
    }
    void quit() {
        link.send_message(command_message(2));
        EXPECT_EQ(display.wait_exit(exit_timeout), 0) << display.output();
    }
};

bool data_set_has(const char* name) {
    return std::ifstream(std::string(std::getenv("CELVAN_DATA_DIR")) + "/" + name).good();
}

}  // namespace

TEST(deep_sky_view, the_m13_target_shows_the_cluster_star_by_star) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!std::getenv("CELVAN_DATA_DIR")) GTEST_SKIP() << "no default data set (CELVAN_DATA_DIR)";
    if (!data_set_has("globular_cluster.dat") || !data_set_has("GC_model.dat"))
        GTEST_SKIP() << "the data set has no cluster files (scripts/build-data makes them)";
    deep_sky_session s;
    ASSERT_TRUE(s.open(0)) << s.display.output();
    ASSERT_TRUE(s.link.send_message(byte_setting(3, 24)));  // target M13
    // About 60 pc from the cluster (ObjZ 617.3 screen units at 2000 per view distance).
    ASSERT_TRUE(s.link.send_message(double_setting(0, 60.0 * 2000 / 617.3)));
    ASSERT_TRUE(s.link.send_message(command_message(4)));  // draw
    const auto cluster_in_middle = [](const grey_picture& p) {
        const int cx = p.width / 2, cy = p.height / 2;
        return lit_pixels(p, 40) > 400 &&
               p.mean(cx - 40, cy - 40, cx + 40, cy + 40) > 3 * p.mean(0, 0, 40, 40) + 1;
    };
    const auto shot = s.capture_until(cluster_in_middle);
    ASSERT_TRUE(shot.has_value()) << s.display.output();
    keep_shot(*shot, "m13_target");
    // Many single stars around the middle, dark sky at the corners.
    const int cx = shot->width / 2, cy = shot->height / 2;
    EXPECT_GT(lit_pixels(*shot, 40), 400) << "no stars of the cluster model";
    EXPECT_GT(shot->mean(cx - 40, cy - 40, cx + 40, cy + 40), 3 * shot->mean(0, 0, 40, 40) + 1);
    s.quit();
}

TEST(deep_sky_view, three_megaparsecs_out_the_nearby_galaxies_show) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!std::getenv("CELVAN_DATA_DIR")) GTEST_SKIP() << "no default data set (CELVAN_DATA_DIR)";
    if (!data_set_has("NBG.dat")) GTEST_SKIP() << "the data set has no NBG.dat";
    deep_sky_session s;
    ASSERT_TRUE(s.open(1)) << s.display.output();
    ASSERT_TRUE(s.link.send_message(target_point({0, 0, 0})));
    ASSERT_TRUE(s.link.send_message(double_setting(0, 3.0e6 * 2000 / 617.3)));
    ASSERT_TRUE(s.link.send_message(command_message(4)));  // draw
    // Galaxies all over the view, not one lit corner.
    const auto spread = [](const grey_picture& p) {
        int quarters = 0;
        for (int qx = 0; qx < 2; ++qx)
            for (int qy = 0; qy < 2; ++qy) {
                int n = 0;
                for (int y = qy * p.height / 2; y < (qy + 1) * p.height / 2; ++y)
                    for (int x = qx * p.width / 2; x < (qx + 1) * p.width / 2; ++x)
                        n += p.at(x, y) > 60;
                quarters += n > 3;
            }
        return quarters >= 3;
    };
    const auto shot = s.capture_until(spread);
    ASSERT_TRUE(shot.has_value()) << s.display.output();
    keep_shot(*shot, "local_group_from_3_mpc");
    EXPECT_TRUE(spread(*shot)) << "no galaxies across the view";
    s.quit();
}
