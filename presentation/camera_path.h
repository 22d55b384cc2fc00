#pragma once
// Camera paths: key frames recorded from the live view, the file "path.dat", and the view at
// any path time between them. The pool and the prepared arrays belong to scene_lock: the
// frame and the tick hold it, and the keys take it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/math_types.h"

struct key_frame {
    vec3d tp;        // target point, parsecs
    vec3d cm;        // camera position, recomputed by prepare_path
    quatd orientation;  // "or" in the file
    float sc = 1;    // viewing distance, parsecs
    float Lr = 1;    // star brightness reference
    std::int32_t it = 50;  // output frames to the next key frame, at least 1
    std::int32_t start_frame = 0;
    std::int32_t ty = 0;  // 0 Linear, 1 Cubic, 2 Log Cubic
    std::int32_t fx = 0;  // 0 Target, 1 Camera
};

// The view at a path time: tp, cm, orientation, sc and Lr are set.
using path_view = key_frame;

struct path_edit_state {
    int interval = 100;
    int type = 0;
    int fix = 0;
};

// The path: its key frames are entries 0 .. count - 1 of the pool; the pool grows as needed,
// so no append, insert or file is ever refused for room.
struct key_frame_pool {
    std::vector<key_frame> entries = std::vector<key_frame>(1000);
    int count = 0;
    int current = 0;  // 0 .. count; count is the append position
};

// What prepare_path computes, one value per key frame (slopes one per segment).
struct prepared_path {
    std::vector<double> T, S, L, eS, eL, gS, gL, y, y2;
    std::vector<key_frame> frames;  // copies with start_frame and cm filled in
};

extern key_frame_pool path_pool;
extern path_edit_state path_edit;

// The camera's distance behind the target for a viewing distance sc (parsecs), as the live
// view places it.
double object_distance(double sc);
vec3d forward_of(const quatd& orientation);

// Pure path arithmetic over the first n frames; n >= 2. object_distance_per_pc is D(1).
void prepare_path(const std::vector<key_frame>& frames, int n, double object_distance_per_pc,
                  prepared_path& out);
path_view interpolate_path(const prepared_path& path, double x, double object_distance_per_pc);
quatd slerp_quaternions(const quatd& q0, quatd q1, double t);
// Natural cubic spline through (T, y): second derivatives.
std::vector<double> setup_spline(const std::vector<double>& T, const std::vector<double>& y);
double evaluate_spline(const std::vector<double>& T, const std::vector<double>& y,
                       const std::vector<double>& y2, double x);

// The path of path_pool prepared with this configuration's object distance; false with fewer
// than two key frames.
bool prepare_path();
const prepared_path& current_prepared_path();
path_view interpolate_path(double x);
// The last path time a recording covers: start_frame of the last key frame.
int path_length_frames();

// The file's text and its reader. Parsing never depends on the C library's locale.
std::string format_path_file(double julian_date, const std::vector<key_frame>& frames, int count);
struct path_file_contents {
    bool has_date = false;
    double julian_date = 0;
    std::vector<key_frame> frames;
    std::vector<std::string> errors;  // one per refused record, naming its line
};
// Frames start from the pool's entries at the same index (a missing field keeps that value).
path_file_contents parse_path_file(std::string_view text, const std::vector<key_frame>& base);

// Editing: each does nothing unless the path-info overlay is on, and ends with a redraw.
void store_key_frame();
void change_interval(int delta);
void cycle_interpolation_type();
void select_key_frame(int n);
void go_to_key_frame();
void insert_key_frame();
void delete_key_frame();
void apply_key_frame(const key_frame& frame);
key_frame key_frame_from_live_view();

void reset_path_intervals();
void clear_path();
// "path.dat" in the current directory; false when nothing was written or read.
bool write_path_file();
bool read_path_file();
// The same for any file name (tests, tools).
bool write_path_file(const std::string& path, double julian_date);
bool read_path_file(const std::string& path);

struct view_state;
// Drawn in the frame while the path-info overlay is on.
void draw_path(const view_state& state);
void draw_path_info();
// The text lines of the editor's block (the last one is drawn without a line feed).
std::vector<std::string> path_info_lines(bool playing, int play_frame, int play_sub_frame);
