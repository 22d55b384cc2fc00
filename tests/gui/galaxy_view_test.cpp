// The running program flown out of the Galaxy: a display machine, driven over its port by a
// controller made here from the wire format, is sent 50 kpc above the north galactic pole and
// must show our galaxy from outside: a bright bulge in the middle, a disc around it, dark sky
// beyond.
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

#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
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
payload byte_setting(int id, int value) {
    return {2, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(value)};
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
payload camera_orientation(const quatd& q) {
    payload p{10, 0};
    const double one = 1.0;
    put_le(p, 25, &one, 8);
    const double wxyz[4] = {q.w, q.x, q.y, q.z};
    put_le(p, 57, wxyz, sizeof wxyz);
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

// What the view shows of a galaxy seen face-on at its middle.
struct galaxy_finding {
    double centre = 0;  // mean of the middle
    double disc = 0;    // mean of a ring at about a sixth of the height from the middle
    double sky = 0;     // mean of the corners
    bool all() const { return centre > 120 && disc > 15 && disc < centre && sky < 8; }
};

galaxy_finding find_galaxy(const grey_picture& p) {
    galaxy_finding f;
    const int cx = p.width / 2, cy = p.height / 2, r = p.height / 6, k = 4;
    f.centre = p.mean(cx - k, cy - k, cx + k, cy + k);
    f.disc = (p.mean(cx - r - k, cy - k, cx - r + k, cy + k) +
              p.mean(cx + r - k, cy - k, cx + r + k, cy + k) +
              p.mean(cx - k, cy - r - k, cx + k, cy - r + k) +
              p.mean(cx - k, cy + r - k, cx + k, cy + r + k)) /
             4;
    f.sky = (p.mean(0, 0, 20, 20) + p.mean(p.width - 20, 0, p.width, 20) +
             p.mean(0, p.height - 20, 20, p.height) +
             p.mean(p.width - 20, p.height - 20, p.width, p.height)) /
            4;
    return f;
}

int port_for(int offset) {
    return 45000 + (getpid() % 4000) * 4 + offset;
}

}  // namespace

TEST(galaxy_view, fifty_kiloparsecs_above_the_pole_show_our_galaxy) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!std::getenv("CELVAN_DATA_DIR")) GTEST_SKIP() << "no default data set (CELVAN_DATA_DIR)";
    if (!std::ifstream(std::string(std::getenv("CELVAN_DATA_DIR")) + "/ourgalaxy_model.dat"))
        GTEST_SKIP() << "the data set has no ourgalaxy_model.dat (scripts/build-data makes it)";
    temp_directory directory;
    ASSERT_FALSE(directory.path.empty());
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", directory.path.c_str(), 1);
    x_display x;
    ASSERT_NE(x.display, nullptr);
    const int port = port_for(2);
    {
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\n[Network]\nNetworkMode=1\nControler=0\nPort=" << port
            << "\n[Window]\nWinX=40\nWinY=40\nWinW=480\nWinH=360\n[Directory]\nData="
            << std::getenv("CELVAN_DATA_DIR") << "/\n";
        if (const char* textures = std::getenv("CELVAN_TEXTURE_DIR"))
            ini << "Textures=" << textures << "/\n";
    }
    program display;
    start(display, directory.path, "display.log");
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display.output();
    ASSERT_TRUE(link.send_message(identity_start_orientation()));
    ASSERT_TRUE(link.send_message(command_message(1)));          // ready
    ASSERT_TRUE(link.send_message(double_setting(1, 2461061.0)));  // a date
    ASSERT_TRUE(link.send_message(command_message(17)));         // take off

    // Look down on the Galactic centre from the north galactic pole, the Sun at the top.
    const frame_rotations& f = celestial_frames();
    const vec3d centre = mat3d_mul_vec3d(f.gal_to_scene, vec3d{8000, 0, 0});
    const vec3d down = mat3d_mul_vec3d(f.gal_to_scene, vec3d{0, 0, -1});
    const vec3d to_sun = mat3d_mul_vec3d(f.gal_to_scene, vec3d{-1, 0, 0});
    ASSERT_TRUE(link.send_message(target_point(centre)));
    ASSERT_TRUE(link.send_message(camera_orientation(quatd_from_basis(to_sun, down))));
    // The camera stands ObjZ (617.3) screen units from the target at a scale of 2000 per view
    // distance: 50 kpc away at a view distance of 50000 x 2000 / 617.3 pc.
    ASSERT_TRUE(link.send_message(double_setting(0, 50000.0 * 2000 / 617.3)));
    // Our galaxy alone: the other galaxies, the clusters and their names would light the corners.
    ASSERT_TRUE(link.send_message(byte_setting(7, 1)));
    ASSERT_TRUE(link.send_message(byte_setting(25, 0)));  // no date
    ASSERT_TRUE(link.send_message(command_message(4)));  // draw

    ASSERT_TRUE(display.wait_for("window shown", start_timeout)) << display.output();
    const Window main_window = wait_for_main_window(x.display, display.pid);
    ASSERT_NE(main_window, 0u) << display.output();
    const Window child = view_of(x.display, main_window);
    const Window view = child ? child : main_window;

    std::optional<grey_picture> shot;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        shot = capture(x.display, view);
        if (shot && find_galaxy(*shot).all()) break;
        std::this_thread::sleep_for(500ms);
    }
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "our_galaxy_from_the_pole");
    const galaxy_finding g = find_galaxy(*shot);
    EXPECT_GT(g.centre, 120) << "no bright bulge in the middle";
    EXPECT_GT(g.disc, 15) << "no disc around the bulge";
    EXPECT_LT(g.disc, g.centre);
    EXPECT_LT(g.sky, 8) << "the sky beyond the galaxy is not dark";
    link.send_message(command_message(2));  // quit
    EXPECT_EQ(display.wait_exit(exit_timeout), 0) << display.output();
}
