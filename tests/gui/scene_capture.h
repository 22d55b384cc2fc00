#pragma once
// Watching the running program's pictures: a controller made from the wire format alone that
// drives a display machine, captures of its view and the bright spots in them. Include after
// gtest and program_harness.h.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "foundation/math3d.h"
#include "program_harness.h"

// ---- A controller built from the message table: length word, then the payload. ----

using payload = std::vector<std::uint8_t>;

inline void put_le(payload& p, std::size_t at, const void* value, std::size_t size) {
    if (p.size() < at + size) p.resize(at + size);
    // The machines of a show are little-endian, as the wire is.
    std::memcpy(p.data() + at, value, size);
}

// Named apart from core's command_message, which a test may include too.
inline payload command_payload(int code) {
    return {1, static_cast<std::uint8_t>(code)};
}
inline payload byte_setting(int id, int value) {
    return {2, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(value)};
}
inline payload double_setting(int id, double value) {
    payload p{6, static_cast<std::uint8_t>(id)};
    put_le(p, 9, &value, 8);
    return p;
}
inline payload body_flags(int group, int flags) {
    return {3, 0, static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(flags)};
}
inline payload float_setting(int id, float value) {
    payload p{5, static_cast<std::uint8_t>(id)};
    put_le(p, 5, &value, 4);
    return p;
}
inline payload surface_angles(float azimuth, float altitude) {
    payload p{11};
    put_le(p, 1, &azimuth, 4);
    put_le(p, 5, &altitude, 4);
    return p;
}
inline payload identity_start_orientation() {
    payload p{9, 2};
    const double q[4] = {1, 0, 0, 0};
    put_le(p, 2, q, sizeof q);
    return p;
}
inline payload target_point(const vec3d& v) {
    payload p{7, 0};
    const float xyz[3] = {static_cast<float>(v.x), static_cast<float>(v.y),
                          static_cast<float>(v.z)};
    put_le(p, 5, xyz, sizeof xyz);
    return p;
}
// The camera at the target's place, scale 1, turned by q.
inline payload camera_orientation(const quatd& q) {
    payload p{10};
    const double zero[3] = {0, 0, 0}, one = 1;
    put_le(p, 1, zero, sizeof zero);
    put_le(p, 25, &one, 8);
    put_le(p, 33, zero, sizeof zero);
    const double wxyz[4] = {q.w, q.x, q.y, q.z};
    put_le(p, 57, wxyz, sizeof wxyz);
    return p;
}

struct controller_link {
    int fd = -1;
    ~controller_link() {
        if (fd >= 0) close(fd);
    }
    // The display machine listens once its scene is loaded: keep trying until then.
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
    // What a controller sends at start-up, then the date.
    bool start_show(double julian_date) {
        return send_message(identity_start_orientation()) && send_message(command_payload(1)) &&
               send_message(double_setting(1, julian_date));
    }
};

// ---- Pictures ----

using colour = std::array<std::uint8_t, 3>;

struct picture {
    int width = 0, height = 0;
    std::vector<colour> pixels;
    const colour& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    int brightness(int x, int y) const {
        const auto& c = at(x, y);
        return std::max({c[0], c[1], c[2]});
    }
};

inline std::optional<picture> capture(Display* display, Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.width <= 0 || a.height <= 0)
        return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    picture p;
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            p.pixels[static_cast<std::size_t>(y) * a.width + x] = {
                static_cast<std::uint8_t>((v >> 16) & 0xff),
                static_cast<std::uint8_t>((v >> 8) & 0xff), static_cast<std::uint8_t>(v & 0xff)};
        }
    XDestroyImage(image);
    return p;
}

// With CELVAN_SCENE_SHOTS set, each capture is also written there as a PPM to look at.
inline void keep_shot(const picture& p, const std::string& name) {
    const char* directory = std::getenv("CELVAN_SCENE_SHOTS");
    if (!directory) return;
    std::ofstream out(std::string(directory) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (const auto& c : p.pixels) out.write(reinterpret_cast<const char*>(c.data()), 3);
}

struct blob {
    double x = 0, y = 0;  // centroid
    int pixels = 0;
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    int peak = 0;
};

// Connected regions of pixels at least as bright as the threshold.
inline std::vector<blob> bright_blobs(const picture& p, int threshold) {
    std::vector<char> seen(p.pixels.size(), 0);
    std::vector<blob> found;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
            if (seen[i] || p.brightness(x, y) < threshold) continue;
            blob b;
            b.min_x = b.max_x = x;
            b.min_y = b.max_y = y;
            stack.assign(1, {x, y});
            seen[i] = 1;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++b.pixels;
                b.x += cx;
                b.y += cy;
                b.min_x = std::min(b.min_x, cx);
                b.max_x = std::max(b.max_x, cx);
                b.min_y = std::min(b.min_y, cy);
                b.max_y = std::max(b.max_y, cy);
                b.peak = std::max(b.peak, p.brightness(cx, cy));
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    const std::size_t j = static_cast<std::size_t>(ny) * p.width + nx;
                    if (seen[j] || p.brightness(nx, ny) < threshold) continue;
                    seen[j] = 1;
                    stack.push_back({nx, ny});
                }
            }
            b.x /= b.pixels;
            b.y /= b.pixels;
            found.push_back(b);
        }
    return found;
}

// Pixels with a channel more than the tolerance apart; -1 when the sizes differ.
inline int differing_pixels(const picture& a, const picture& b, int tolerance = 24) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a.pixels[i][c] - b.pixels[i][c]) > tolerance) {
                ++n;
                break;
            }
    return n;
}

// Mean brightness over the rectangle [x0, x1) x [y0, y1).
inline double mean_brightness(const picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += p.brightness(x, y);
    return sum / ((x1 - x0) * (y1 - y0));
}

// Pixels brighter than the level.
inline int lit_pixels(const picture& p, int level) {
    int n = 0;
    for (const colour& c : p.pixels) n += std::max({c[0], c[1], c[2]}) > level;
    return n;
}

// How captures are taken while waiting for a view: how long, how often, and whether the view
// must first hold still (two captures in a row no more than the tolerance apart).
struct capture_pace {
    std::chrono::milliseconds timeout = 30s;
    std::chrono::milliseconds interval = 500ms;
    bool still = true;
    int tolerance = 24;
    bool nothing_on_timeout = false;  // rather than the last picture
};

// Captures until one passes the test (a frame drawn before the last message was applied may
// hold still too), or the time is up; then gives the last still picture, else the last one
// (or nothing, as the pace says).
template <class Test>
inline std::optional<picture> capture_when(Display* display, Window window, Test accept,
                                           capture_pace pace) {
    std::optional<picture> last, settled;
    const auto end = std::chrono::steady_clock::now() + pace.timeout;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(pace.interval);
        std::optional<picture> now = capture(display, window);
        const bool still =
            now && (!pace.still || (last && differing_pixels(*now, *last, pace.tolerance) == 0));
        if (still) {
            settled = now;
            if (accept(*now)) return now;
        }
        last = std::move(now);
    }
    if (pace.nothing_on_timeout) return std::nullopt;
    return settled && pace.still ? settled : last;
}
template <class Test>
inline std::optional<picture> settled_capture(Display* display, Window window, Test accept) {
    return capture_when(display, window, accept, capture_pace{});
}
inline std::optional<picture> settled_capture(Display* display, Window window) {
    return settled_capture(display, window,
                           [](const picture& p) { return !bright_blobs(p, 60).empty(); });
}
// The first still picture.
inline std::optional<picture> still_capture(Display* display, Window window, capture_pace pace) {
    return capture_when(
        display, window, [](const picture&) { return true; }, pace);
}

class scene_capture_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
        if (!std::getenv("CELVAN_DATA_DIR"))
            GTEST_SKIP() << "no default data set (CELVAN_DATA_DIR)";
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", directory.path.c_str(), 1);
        ASSERT_FALSE(directory.path.empty());
        ASSERT_NE(x.display, nullptr);
    }
    // A display machine on its own port, in a window of its own; more [System] and
    // [Directory] keys (each line ending in a newline) may be given.
    void start_display(int port, int x0, int y0, const std::string& system_keys = "",
                       const std::string& directory_keys = "") {
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\n"
            << system_keys << "[Network]\nNetworkMode=1\nControler=0\nPort=" << port
            << "\n[Window]\nWinX=" << x0 << "\nWinY=" << y0 << "\nWinW=480\nWinH=360\n"
            << data_directory_setting() << directory_keys;
        ini.close();
        start(display_program, directory.path, "display.log");
    }
    // The 3-D view once the window is shown.
    Window view_window() {
        if (!display_program.wait_for("window shown", start_timeout)) return 0;
        return ::view_window(x.display, display_program);
    }

    temp_directory directory;
    x_display x;
    program display_program;
};

// A port of this test run's own: files that start displays at the same time take other bases.
inline int port_for(int offset, int base = 41000) {
    return base + (getpid() % 4000) * 4 + offset;
}
