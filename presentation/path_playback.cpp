#include "presentation/path_playback.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/display_settings.h"
#include "presentation/camera_path.h"
#include "presentation/sequence_timer.h"
#include "app/replicated_settings.h"

namespace {

// Belongs to scene_lock (the tick steps it, the frame reads it); the flag is read without.
playback_counters playback;
std::atomic<bool> playing_flag{false};

int interval_at(const std::vector<int>& intervals, int k) {
    if (k < 0 || k >= static_cast<int>(intervals.size())) return 1;
    return std::max(1, intervals[static_cast<std::size_t>(k)]);
}

// The end of segment c.key_frame: the next segment that has a frame to show, or the end.
int end_of_segment(playback_counters& c, const std::vector<int>& intervals) {
    const int last = static_cast<int>(intervals.size()) - 1;
    int j = c.key_frame + 1;
    // A segment of interval 1 has only its first frame, which is passed over.
    while (j < last && interval_at(intervals, j) - 1 <= 0) ++j;
    if (j < last) {
        c.pending = j;
        return interval_at(intervals, j) - 1;
    }
    c.playing = false;
    c.pending = -1;
    return 0;
}

std::vector<int> pool_intervals() {
    std::vector<int> it;
    for (int i = 0; i < path_pool.count; ++i) it.push_back(path_pool.entries[static_cast<std::size_t>(i)].it);
    return it;
}

}  // namespace

int begin_playback(playback_counters& c, const std::vector<int>& intervals) {
    c = {};
    if (intervals.size() < 2) return 0;
    c.playing = true;
    const int countdown = interval_at(intervals, 0) - 1;
    if (countdown > 0) return countdown;
    return end_of_segment(c, intervals);
}

int step_playback(playback_counters& c, int n, const std::vector<int>& intervals) {
    if (!c.playing) return n;
    if (c.pending >= 0) {
        c.key_frame = c.pending;
        c.pending = -1;
    }
    c.sub_frame = std::max(0, interval_at(intervals, c.key_frame) - n - 1);
    if (n > 0) return n;
    return end_of_segment(c, intervals);
}

bool advance_recording(recording_counters& c, const std::vector<int>& intervals) {
    c.frame_number += 1;
    c.sub_frame += 1;
    if (c.sub_frame >= interval_at(intervals, c.key_frame)) {
        c.key_frame += 1;
        c.sub_frame = 0;
    }
    return c.key_frame < static_cast<int>(intervals.size()) - 1;
}

namespace {

std::string numbered(int frame) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", frame);
    return digits;
}

}  // namespace

// The base name is used as text, never as a format: a '%' in it cannot reach printf.
std::string image_sequence_name(const std::string& base, int frame, bool png) {
    return base + numbered(frame) + (png ? ".png" : ".tga");
}

std::string six_view_name(const std::string& base, char direction, char eye, int frame, bool png) {
    return base + "_" + direction + eye + "_" + numbered(frame) + (png ? ".png" : ".tga");
}

const char* const cube_face_names[6] = {"LFT", "RGT", "TOP", "BTM", "CTR", "BCK"};

std::string cube_face_directory(const char* face, char eye) {
    return std::string("cubic_movie/") + face + "_" + eye;
}

std::string cube_face_name(const std::string& base, const char* face, char eye, int frame) {
    return base + "_" + face + "_" + eye + "_" + numbered(frame) + ".tga";
}

bool start_path_playback() {
    // The sequence timer hands its path mode to the path.
    set_sequence_path_step(path_sequence_step);
    if (path_pool.count < 2) return false;
    const int countdown = begin_playback(playback, pool_intervals());
    prepare_path();
    playing_flag.store(playback.playing);
    start_sequence(6, countdown);
    if (!playback.playing) start_sequence(0, 0);
    return true;
}

int path_playback_step(int n) {
    const int countdown = step_playback(playback, n, pool_intervals());
    playing_flag.store(playback.playing);
    return countdown;
}

bool path_preview_running() {
    if (!playing_flag.load()) return false;
    // Another sequence took the timer: this playback is over.
    if (settings.sequence_mode.load() != 6) {
        playback = {};
        playing_flag.store(false);
        return false;
    }
    return true;
}

path_playback_snapshot path_playback_state() {
    return {playback.playing, playback.key_frame, playback.sub_frame};
}

int path_sequence_step(int n) {
    const int countdown = path_playback_step(n);
    if (!path_playback_state().playing) set_sequence_mode(sequence_none);
    return countdown;
}
