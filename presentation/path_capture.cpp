// Rendering path frames for the preview and the recording, and writing what is recorded.
// Every picture is read from the back buffer before the frame's one swap, and files are named
// by full relative paths: the working directory is never changed in this threaded program.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "app/frame_composition.h"
#include "app/view_placement.h"
#include "core/configuration.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "foundation/avi_writer.h"
#include "foundation/dib_surface.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"
#include "foundation/math3d.h"
#include "platform/dialogs.h"
#include "presentation/camera_path.h"
#include "presentation/path_playback.h"
#include "solar_system/time_hub.h"

namespace {

// True from start_recording until end_recording. It is atomic so that path_recording can be asked
// without a lock; the other recording variables below are plain and belong to the code that
// captures the frames.
std::atomic<bool> recording{false};
bool set_up = false;  // the first captured frame fixes the size and opens the movie
recording_counters counters;
// A copy of the key frames' intervals, taken when the recording starts, so later edits of the pool
// do not change how many frames are counted.
std::vector<int> intervals;
int capture_width = 0, capture_height = 0;
image_buffer capture_image;
dib_surface capture_surface;

// Guards only the failure text, which the capture code writes and take_capture_failure empties.
std::mutex failure_lock;
std::string failure;

// Keeps one message: a second failure before the first is taken replaces it, though both go to
// stderr.
void note_failure(const std::string& text) {
    std::fprintf(stderr, "celvan: %s\n", text.c_str());
    std::lock_guard<std::mutex> hold(failure_lock);
    failure = text;
}

// The one way out of a recording, whether it is finished or failed. The encoder test lets it serve
// image sequences too, which have no movie to close. The counters stay as they are;
// start_recording resets them.
void end_recording() {
    if (movie_writer.encoder) close_avi();
    release_image(capture_image);
    capture_surface = {};
    recording.store(false);
    set_up = false;
}

// The counter advances only after a frame is complete, so the number in the message leaves out the
// frame that failed. After this call capture_image is released, so callers must stop at once.
void fail(const std::string& text) {
    note_failure(text + "; the recording stopped after " + std::to_string(counters.frame_number) +
                 " frames");
    end_recording();
}

bool read_capture() {
    return read_pixels_to_image(capture_image, 0, 0, capture_width, capture_height);
}

// The steps depend on each other and stop at the first that fails; the caller then cancels the
// movie. The local surface exists only to supply the header that describes the frame format.
bool open_movie_output() {
    if (!open_avi()) return false;
    dib_surface surface;
    make_dib_surface(surface, capture_width, capture_height);
    return create_avi_stream(capture_width, capture_height) && choose_avi_compressor() &&
           set_avi_format(surface.header);
}

// The screen pose, start orientation and eye offset that the multi-view types change.
struct kept_pose {
    quatd orientation, base;
    vec3d translation;
    float eye = 0;
};
kept_pose keep_pose() {
    // The values are matched to the fields by position. The first two have the same type, so
    // swapping them would compile and restore the wrong orientations.
    return {screen_orientation(), base_orientation(), screen_translation(), eye_offset()};
}
void restore_pose(const kept_pose& k) {
    set_screen_pose(k.orientation, k.translation);
    set_base_orientation(k.base);
    set_eye_offset(k.eye);
}

// Reads back what was rendered last, so it must run after render_path_frame and before the next
// render.
bool write_picture(const std::string& path, bool png) {
    if (!read_capture()) return false;
    return png ? save_png(capture_image, path, 1) : save_tga(capture_image, path);
}

// Renders three directions with two eyes each for one output frame; the two letters in the file
// name are direction, then eye.
bool capture_six_views(double x, bool png) {
    const kept_pose kept = keep_pose();
    // Only the size of the kept offset is used, so its sign cannot swap the eyes: with -3 or 3
    // alike, the left eye gets -3 and the right eye 3.
    const float e = std::fabs(kept.eye);
    const struct {
        float yaw;
        char letter;
    } directions[3] = {{-45, 'L'}, {0, 'C'}, {45, 'R'}};
    bool ok = true;
    for (const auto& d : directions) {
        for (int sign : {-1, 1}) {
            set_view_angle(d.yaw, 0);
            set_eye_offset(static_cast<float>(sign) * e);
            render_path_frame(x, capture_width, capture_height);
            const std::string name = six_view_name(config.base_file_name, d.letter,
                                                   sign < 0 ? 'L' : 'R', counters.frame_number, png);
            if (ok && !write_picture(name, png)) {
                ok = false;
                fail(name + " could not be written");
            }
            if (!ok) break;
        }
        if (!ok) break;
    }
    // Reached after a failed write too, so the last view's angle and eye offset do not stay behind
    // in the normal display.
    restore_pose(kept);
    return ok;
}

bool capture_cube_frame(double x) {
    const kept_pose kept = keep_pose();
    // The rounded components have a squared sum of 1.000501, so they are divided by its root to
    // give a quaternion of unit length.
    const double n = std::sqrt(0.985 * 0.985 + 0.174 * 0.174);
    set_base_orientation({0.985 / n, -0.174 / n, 0, 0});
    // In the order of cube_face_names, since f indexes both. The first vector of each pair points
    // towards the face, the second is perpendicular to it.
    const vec3d axes[6][2] = {{{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                              {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}},
                              {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}};
    bool ok = true;
    for (int f = 0; f < 6 && ok; ++f) {
        const quatd face = quatd_from_basis(axes[f][0], axes[f][1]);
        for (int side = 0; side < 2 && ok; ++side) {
            const char eye = side == 0 ? 'L' : 'R';
            const std::string dir = cube_face_directory(cube_face_names[f], eye);
            std::error_code error;
            // The error code overload does not throw, and an existing directory is no error. If
            // the directory cannot be made, the write below fails and ends the recording.
            std::filesystem::create_directories(dir, error);
            // The two eyes mirror each other: both this turn and the sideways shift change sign.
            const double turn = side == 0 ? -0.006998770 : 0.006998770;
            const quatd eye_turn = quatd_from_axis_angle(turn, {0, 0.94, 0.342});
            set_screen_pose(quatd_mul(eye_turn, face), {side == 0 ? -3.5 : 3.5, 0, 0});
            glPushMatrix();
            render_path_frame(x, capture_width, capture_height);
            glPopMatrix();
            const std::string name =
                dir + "/" + cube_face_name(config.base_file_name, cube_face_names[f], eye,
                                           counters.frame_number);
            if (!write_picture(name, false)) {
                ok = false;
                fail(name + " could not be written");
            }
        }
    }
    // The start orientation is the one "base.cfg" gave, not the identity.
    restore_pose(kept);
    return ok;
}

}  // namespace

// Shared by the preview and every capture type. The key frame is applied before the camera is
// copied and before the view distance, field of view and date are read, so those reads see the
// state after it. The finished camera stays in current_camera, and nothing is swapped here.
void render_path_frame(double x, int width, int height) {
    apply_pending_time();
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const path_view v = interpolate_path(x);
    apply_key_frame(v);
    camera_record camera = current_camera;
    set_camera_orientation(v.orientation, camera);
    camera.scale = field_of_view_factor() / view_distance();
    set_camera_back_from(camera, v.tp, object_distance(v.sc));
    current_camera = camera;
    view_state state;
    build_view_state(current_julian_date(), camera, state, width, height);
    render_scene(state);
}

void render_path_preview() {
    const path_playback_snapshot s = path_playback_state();
    const prepared_path& p = current_prepared_path();
    // The playback position and the prepared path are separate, so the index is checked against
    // the path as it is now.
    if (s.key_frame < 0 || s.key_frame >= static_cast<int>(p.T.size())) return;
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    // Path time is the key frame's start plus the frames since then: a start of 60 and sub-frame 5
    // give 65. The current viewport is used, so its size does not change.
    render_path_frame(p.T[static_cast<std::size_t>(s.key_frame)] + s.sub_frame, v[2], v[3]);
}

// Only prepares the counters; output is opened by the first capture_path_frame, which can ask
// OpenGL for the size. The flag is set last, so a recording is not announced before its intervals
// and counters are ready.
bool start_recording() {
    if (recording.load()) return false;
    if (!prepare_path()) return false;
    intervals.clear();
    for (int i = 0; i < path_pool.count; ++i)
        intervals.push_back(path_pool.entries[static_cast<std::size_t>(i)].it);
    counters = {};
    set_up = false;
    recording.store(true);
    return true;
}

bool path_recording() {
    return recording.load();
}

// Does one output frame per call. Each failure goes through fail, which ends the recording, so the
// counters advance only on success.
void capture_path_frame() {
    if (!recording.load()) return;
    if (!set_up) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, v);
        // Sized once: a window resized during the capture keeps the movie's size.
        capture_width = v[2];
        capture_height = v[3];
        if (capture_width <= 0 || capture_height <= 0 ||
            !alloc_image(capture_image, capture_width, capture_height, 3)) {
            fail("the drawing area has no size");
            return;
        }
        if (config.capture_type == capture_avi && !open_movie_output()) {
            // Copied first, so that nothing cancel_avi does to movie_writer can lose the reason.
            const std::string why = movie_writer.last_error;
            cancel_avi();
            fail(movie_writer.file_name + " could not be opened" + (why.empty() ? "" : ": " + why));
            return;
        }
        set_up = true;
    }
    const prepared_path& p = current_prepared_path();
    // The path edited under a running recording: stop rather than read past its end.
    if (counters.key_frame >= static_cast<int>(p.T.size())) return fail("the path changed");
    const double x = p.T[static_cast<std::size_t>(counters.key_frame)] + counters.sub_frame;
    const int type = config.capture_type;
    bool png = type == capture_png || type == capture_png6;
    switch (type) {
        case capture_targa:
        case capture_png: {
            render_path_frame(x, capture_width, capture_height);
            const std::string name = image_sequence_name(config.base_file_name, counters.frame_number, png);
            if (!write_picture(name, png)) return fail(name + " could not be written");
            break;
        }
        case capture_targa6:
        case capture_png6:
            // No message here: the helper has already called fail and ended the recording.
            if (!capture_six_views(x, png)) return;
            break;
        case capture_cubic:
            if (!capture_cube_frame(x)) return;
            break;
        default:
            render_path_frame(x, capture_width, capture_height);
            if (!read_capture()) return fail("the frame could not be read");
            copy_image_to_dib(capture_image, capture_surface);
            if (!write_avi_frame(capture_surface, counters.frame_number))
                return fail(movie_writer.file_name + " could not be written");
            break;
    }
    // The last key frame's own interval is not used. Intervals 3, 2, 4 give five frames: three
    // from the first key frame, two from the second, and then the recording ends itself.
    if (!advance_recording(counters, intervals)) end_recording();
}

std::string take_capture_failure() {
    std::lock_guard<std::mutex> hold(failure_lock);
    std::string text;
    // The swap leaves the stored text empty, so each failure is reported once.
    text.swap(failure);
    return text;
}

void report_capture_failure() {
    // The lock is released again before the box opens, so a box left open does not block
    // note_failure.
    const std::string text = take_capture_failure();
    if (!text.empty()) platform_message_box(nullptr, "Celvan", text, mb_ok | mb_icon_error);
}
