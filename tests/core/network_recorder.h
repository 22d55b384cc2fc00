/*
 * Records calls as text in a log that several threads may share. recording_receivers fills a
 * node_receivers with lambdas that format their arguments and hand one line to message_log::add; a
 * test then reads the lines with snapshot, after wait_for if another thread delivers the messages.
 * The lambdas keep a reference to the log, so the log must outlive the receivers made from it.
 */
#pragma once
// A display machine's routines that write down what they were called with, one line per call,
// so that a test compares what a controller sent with what a display applied.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/node_codec.h"

struct message_log {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> entries;

    void add(const std::string& line) {
        {
            std::lock_guard<std::mutex> hold(lock);
            entries.push_back(line);
        }
        // Notifies after the inner block has released the lock, so a woken waiter can take it at
        // once.
        changed.notify_all();
    }
    // True when at least n entries arrived in time.
    bool wait_for(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> hold(lock);
        // The condition is tested under the lock before any waiting, so entries that came earlier
        // count, and a spurious wake-up just waits on until the timeout.
        return changed.wait_for(hold, timeout, [&] { return entries.size() >= n; });
    }
    std::vector<std::string> snapshot() {
        // Returns a copy made under the lock, so the caller can compare it while other threads go
        // on adding.
        std::lock_guard<std::mutex> hold(lock);
        return entries;
    }
};

inline std::string number_text(double v) {
    // 17 significant digits tell any two doubles apart, yet exact values stay short: 1 gives "1"
    // and 0.5 gives "0.5". The longest result, with sign, point and a three-digit exponent, has 24
    // characters and fits.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline node_receivers recording_receivers(message_log& log) {
    using std::to_string;
    node_receivers r;
    r.run_command = [&log](int code) { log.add("command " + to_string(code)); };
    r.apply_byte_setting = [&log](int id, int v) {
        log.add("byte " + to_string(id) + " " + to_string(v));
    };
    r.set_body_flags = [&log](int g, int f) {
        log.add("flags " + to_string(g) + " " + to_string(f));
    };
    r.apply_int_setting = [&log](int id, std::int32_t v) {
        log.add("int " + to_string(id) + " " + to_string(v));
    };
    r.apply_float_setting = [&log](int id, float v) {
        log.add("float " + to_string(id) + " " + number_text(v));
    };
    r.apply_double_setting = [&log](int id, double v) {
        log.add("double " + to_string(id) + " " + number_text(v));
    };
    r.set_free_target_point = [&log](double x, double y, double z) {
        log.add("target " + number_text(x) + " " + number_text(y) + " " + number_text(z));
    };
    r.seek_media = [&log](std::int64_t p) { log.add("seek " + to_string(p)); };
    r.apply_blob = [&log](int kind, const std::uint8_t* data, std::size_t n) {
        std::string line = "blob " + to_string(kind) + " " + to_string(n);
        // Room for exactly one item: a space, two hex digits and the NUL.
        char hex[4];
        // Only the first four bytes are written out; n in the line still gives the full length.
        // The bytes 3, 1 of kind 1 give "blob 1 2 03 01".
        for (std::size_t i = 0; i < n && i < 4; ++i) {
            std::snprintf(hex, sizeof hex, " %02x", data[i]);
            line += hex;
        }
        log.add(line);
    };
    r.set_camera_orientation = [&log](const quatd& q) {
        log.add("camera " + number_text(q.w) + " " + number_text(q.x) + " " + number_text(q.y) +
                " " + number_text(q.z));
    };
    r.set_surface_angles = [&log](float a, float b) {
        log.add("angles " + number_text(a) + " " + number_text(b));
    };
    r.start_player_file = [&log](const std::string& p) { log.add("player " + p); };
    r.show_image_file = [&log](int i, const std::string& p) {
        log.add("image " + to_string(i) + " " + p);
    };
    // Only this entry line ends with the kind, because only this routine is given it; movie and
    // audio entries are told apart by the routine that is called.
    r.add_image_entry = [&log](const std::string& t, const std::string& c, int kind) {
        log.add("image-entry " + t + "|" + c + " " + to_string(kind));
    };
    r.add_movie_entry = [&log](const std::string& t, const std::string& c) {
        log.add("movie-entry " + t + "|" + c);
    };
    r.add_audio_entry = [&log](const std::string& t, const std::string& c) {
        log.add("audio-entry " + t + "|" + c);
    };
    return r;
}
