#pragma once
// Playing a camera path in the control tick (one output frame per tick) and recording it as a
// movie: an AVI file, numbered TGA or PNG images, six views per frame or the twelve cube faces.
// Both run only on the machine that holds the path.
#include <string>
#include <vector>

// The playback counters; pending is the key frame to move to at the next step, or -1.
struct playback_counters {
    bool playing = false;
    int key_frame = 0;
    int sub_frame = 0;
    int pending = -1;
};
// Starts at path time 0; returns the countdown of the first segment. A segment whose only
// output frame would be passed over is skipped rather than counted down from 0 for ever.
int begin_playback(playback_counters& c, const std::vector<int>& intervals);
// One step with the sequence's new countdown n; returns the countdown to keep. Playing ends
// (playing false) at the step that reaches the end of the last segment.
int step_playback(playback_counters& c, int n, const std::vector<int>& intervals);

// The recording counters: the key frame, its sub-frame and the output frame number.
struct recording_counters {
    int key_frame = 0;
    int sub_frame = 0;
    int frame_number = 0;
};
// After one output frame; false once the last output frame has been written.
bool advance_recording(recording_counters& c, const std::vector<int>& intervals);

// File names of the capture types (the [MakeMovie] Type values).
std::string image_sequence_name(const std::string& base, int frame, bool png);
std::string six_view_name(const std::string& base, char direction, char eye, int frame, bool png);
// The directory (below "cubic_movie") and the file of one cube face.
std::string cube_face_directory(const char* face, char eye);
std::string cube_face_name(const std::string& base, const char* face, char eye, int frame);
extern const char* const cube_face_names[6];

// "Play Path": false (and nothing happens) with fewer than two key frames.
bool start_path_playback();
// The sequence's step in mode 6; returns the countdown to keep.
int path_playback_step(int n);
// The same, ending the sequence's mode once the path has stopped: the step the sequence timer
// hands its path mode to.
int path_sequence_step(int n);
bool path_preview_running();
void render_path_preview();

struct path_playback_snapshot {
    bool playing = false;
    int key_frame = 0;
    int sub_frame = 0;
};
path_playback_snapshot path_playback_state();

// The 'M' key: false when the path cannot be recorded.
bool start_recording();
bool path_recording();
// One output frame, drawn in place of the frame; the caller swaps afterwards.
void capture_path_frame();
// Renders the scene at path time x into a width x height viewport.
void render_path_frame(double x, int width, int height);
// The last capture failure ("" when none), taken.
std::string take_capture_failure();
// The main thread, after the frame: shows a capture failure in a message box.
void report_capture_failure();
