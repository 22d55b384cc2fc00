// The editing aids: the path drawn in the scene and the editor's text block.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdio>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "foundation/outline_font.h"
#include "presentation/camera_path.h"
#include "presentation/path_playback.h"

namespace {

// Subtracts the camera position in double precision before the vertex reaches OpenGL. Without
// this, points near a camera far from the origin would lose their small differences if the
// pipeline rounds to single precision.
void vertex(const vec3d& p, const vec3d& camera) {
    glVertex3d(p.x - camera.x, p.y - camera.y, p.z - camera.z);
}

// Calls f once per output frame with the interpolated view and its offset j inside the interval, j
// = 0 being the key frame itself. The last key frame starts no interval, so it yields no call of
// its own. With intervals 3 and 2 before a third key frame, the calls are at T[0], T[0]+1, T[0]+2,
// T[1] and T[1]+1.
template <class F>
void for_each_output_frame(const prepared_path& p, F&& f) {
    const double d1 = object_distance(1);
    for (std::size_t i = 0; i + 1 < p.frames.size(); ++i)
        for (int j = 0; j < p.frames[i].it; ++j) f(interpolate_path(p, p.T[i] + j, d1), j);
}

const char* type_name(int type) {
    switch (type) {
        case 1:
            return "Cubic";
        case 2:
            return "Log Cubic";
        default:
            return "Linear";
    }
}

}  // namespace

void draw_path(const view_state& state) {
    // A path needs two key frames to have an interval. prepare_path must succeed before
    // current_prepared_path is read below.
    if (path_pool.count <= 1 || !prepare_path()) return;
    const prepared_path& p = current_prepared_path();
    const vec3d camera = state.current_camera.position;
    // The four groups cover the switches, point size, line width and colour changed below, so
    // glPopAttrib hands them back to the caller as they were.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glLineWidth(1);
    glColor3f(1, 1, 0);
    glBegin(GL_LINE_STRIP);
    // The target's track in yellow; the camera's own track follows in green.
    for_each_output_frame(p, [&](const path_view& v, int) { vertex(v.tp, camera); });
    glEnd();
    glColor3f(0, 1, 0);
    glBegin(GL_LINE_STRIP);
    for_each_output_frame(p, [&](const path_view& v, int) { vertex(v.cm, camera); });
    glEnd();
    glColor3f(1, 1, 0);
    glPointSize(5);
    glBegin(GL_POINTS);
    for_each_output_frame(p, [&](const path_view& v, int) { vertex(v.tp, camera); });
    glEnd();
    // Marks every second camera position, counting afresh from each key frame: an interval of 5
    // gets points at j = 0, 2 and 4. The key frame is red and larger. Point size cannot change
    // between glBegin and glEnd, so each point has its own pair.
    for_each_output_frame(p, [&](const path_view& v, int j) {
        if (j % 2 != 0) return;
        glPointSize(j == 0 ? 7.0f : 5.0f);
        if (j == 0)
            glColor3f(1, 0, 0);
        else
            glColor3f(0, 1, 0);
        glBegin(GL_POINTS);
        vertex(v.cm, camera);
        glEnd();
    });
    glColor3f(1, 0, 0);
    glPointSize(5);
    glBegin(GL_POINTS);
    // The origin of the path's coordinates, shifted by the camera like every other point.
    vertex({0, 0, 0}, camera);
    glEnd();
    glPopAttrib();
}

std::vector<std::string> path_info_lines(bool playing, int play_frame, int play_sub_frame) {
    if (path_pool.count <= 0) return {"No Frames"};
    // A cursor at count stands one past the last key frame: with 3 frames, 0 to 2 show stored
    // entries and 3 shows the live view. Playback shows the live view wherever the cursor is.
    const bool live = path_pool.current >= path_pool.count || playing;
    key_frame f;
    if (live)
        f = key_frame_from_live_view();
    else
        f = path_pool.entries[static_cast<std::size_t>(path_pool.current)];
    char line[256];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "Current frame = %d   Frames = %d", path_pool.current,
                  path_pool.count);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Target Pos = %.2le %.2le %.2le", f.tp.x, f.tp.y, f.tp.z);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Orientation = %.2le %.2le %.2le %.2le", f.orientation.w,
                  f.orientation.x, f.orientation.y, f.orientation.z);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Scale = %le pc   L_ref = %le", double(f.sc), double(f.Lr));
    lines.emplace_back(line);
    // The shown frame's own interval, then in brackets the one set in the editor.
    std::snprintf(line, sizeof line, "Interval to next frame = %d [%d]", f.it, path_edit.interval);
    lines.emplace_back(line);
    // For the live view the type and the fix come from the editor's settings, not from the frame.
    lines.push_back(std::string("Type = ") + type_name(live ? path_edit.type : f.ty));
    lines.push_back(std::string("Fix = ") + ((live ? path_edit.fix : f.fx) == 1 ? "Camera" : "Target"));
    if (playing) {
        const int k = play_frame;
        // A play frame outside the path shows interval 0 instead of indexing past the entries.
        const int interval =
            k >= 0 && k < path_pool.count ? path_pool.entries[static_cast<std::size_t>(k)].it : 0;
        std::snprintf(line, sizeof line, "Play Frame = %d - %d/%d", k, play_sub_frame, interval);
        lines.emplace_back(line);
    }
    return lines;
}

void draw_path_info() {
    // One snapshot supplies all three playback values used for the text.
    const path_playback_snapshot play = path_playback_state();
    const std::vector<std::string> lines =
        path_info_lines(play.playing, play.key_frame, play.sub_frame);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    load_overlay_modelview();
    // One unit is 1/180 of the screen width, and the second scaling makes it 6/180: a width of 1.8
    // gives 0.01, then 0.06.
    const double unit = config.screen_w / 180.0;
    glScaled(unit, unit, unit);
    glScaled(6, 6, 6);
    for (int i = 0; i < 4; ++i) draw_text_aligned(2, true, "");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the first line turns blue, and only while the cursor is past the last key frame. An
        // empty path keeps its single line green.
        const bool blue = i == 0 && path_pool.count > 0 && path_pool.current >= path_pool.count;
        if (blue)
            glColor4f(0.4f, 0.6f, 0.9f, 0.6f);
        else
            glColor4f(0.4f, 0.9f, 0.4f, 0.6f);
        draw_text_aligned(2, i + 1 < lines.size(), lines[i]);
    }
    glPopMatrix();
    glPopAttrib();
}
