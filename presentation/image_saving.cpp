/*
 * Saves pictures along two routes that share the file writers and the failure list. For the
 * window's picture, a request is queued under a lock and a frame is asked for; save_pending_images
 * then reads the viewport once and writes it for each queued request. For a picture of chosen
 * size, the size and then the file name are kept in main-thread variables, and
 * save_offscreen_image renders and writes from them. Failures are printed and, where they can be
 * shown, collected until take_save_failures empties the list.
 */
#include "presentation/image_saving.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "app/view_placement.h"
#include "core/configuration.h"
#include "app/frame_composition.h"
#include "app/network_link.h"
#include "app/pixel_buffer.h"
#include "core/view_camera.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"
#include "foundation/message_box.h"

// Not every executable that saves links the window system (the render tests, the benchmarks).
[[gnu::weak]] void invalidate_main_window();

namespace {

struct pending_save {
    std::string path;
    int kind = image_file_png;
};

// Handed from the threads that ask to the drawing thread.
std::mutex pending_lock;
// pending_lock guards both this queue and the failure list.
std::vector<pending_save> pending;
std::vector<std::string> failures;

// Main thread only.
image_size_request requested;
// An empty name means that no file is chosen, and save_offscreen_image then does nothing.
std::string chosen_file;
int chosen_kind = 0;

}  // namespace

// Queue the save before calling this, or the frame may be drawn with nothing waiting. Outside
// network mode the weak function has a null address in programs that do not define it, and no
// frame is requested.
void request_image_frame() {
    if (config.network_mode)
        node_draw_request.store(true);
    else if (invalidate_main_window)
        invalidate_main_window();
}

namespace {

// The reason is the caller's if given, else the image library's last error, else a general phrase.
// Takes pending_lock, which is not recursive, so the caller must not hold it.
void note_failure(const std::string& path, std::string why = {}) {
    if (why.empty()) why = image_file_error();
    if (why.empty()) why = "write failed";
    const std::string text = save_failure_message(config.ui_language, path, why);
    std::fprintf(stderr, "celvan: %s\n", text.c_str());
    // In network mode a machine that is not the controller stops at stderr, and its list does not
    // grow.
    if (config.network_mode && !config.controller) return;
    std::lock_guard<std::mutex> hold(pending_lock);
    failures.push_back(text);
}

bool read_viewport_image(image_buffer& image) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    // An empty viewport has nothing to read and counts as a failed read.
    if (v[2] <= 0 || v[3] <= 0) return false;
    image.channels = 3;
    return read_pixels_to_image(image, v[0], v[1], v[2], v[3]);
}

}  // namespace

std::vector<file_filter> image_file_filters(int language) {
    // The order must match image_file_kind, since the dialog's index, counted from 1, picks the
    // format.
    return {{"JPEG (*.jpg)", "*.jpg"},
            {"PNG (*.png)", "*.png"},
            {language == 2 ? "Bitmap File (*.bmp)" : "ビットマップ ファイル (*.bmp)", "*.bmp"}};
}

std::string save_image_title(int language) {
    return language == 2 ? "Save Image As..." : "画像をファイルに保存";
}

bool write_image_file(const image_buffer& image, const std::string& path, int kind) {
    switch (kind) {
        case image_file_jpeg:
            return save_jpeg(image, path);
        case image_file_png:
            return save_png(image, path);
        case image_file_bmp:
            return save_bmp(image, path);
        default:
            return false;
    }
}

image_size_verdict check_image_size(int width, int height, int max_width, int max_height) {
    // Tested before the maxima, so 0 x 99999 is reported as not positive. A size equal to the
    // maximum is accepted.
    if (width < 1 || height < 1) return image_size_verdict::not_positive;
    if (width <= max_width && height <= max_height) return image_size_verdict::accepted;
    return image_size_verdict::too_large;
}

std::string image_size_message(image_size_verdict verdict, int language, int max_width,
                               int max_height) {
    char text[160];
    switch (verdict) {
        case image_size_verdict::not_positive:
            return language == 2 ? "Both values must be larger than zero"
                                 : "１以上の値を指定してください";
        case image_size_verdict::too_large:
            std::snprintf(
                text, sizeof text,
                language == 2 ? "Maximum size is  %d x %d" : "最大サイズは  %d x %d  です",
                max_width, max_height);
            return text;
        default:
            return {};
    }
}

std::string image_size_max_label(int language, int maximum) {
    char text[64];
    std::snprintf(text, sizeof text, language == 2 ? "MAX: %d" : "最大： %d", maximum);
    return text;
}

std::string save_failure_message(int language, const std::string& path, const std::string& why) {
    if (language == 2) return "Cannot save the image \"" + path + "\" (" + why + ")";
    return "画像「" + path + "」を保存できませんでした（" + why + "）";
}

bool image_size_dialog_save(int width, int height) {
    // Stored before the check, so even a refused size is remembered.
    set_requested_image_size(width, height);
    const int max_w = pbuffer_max_width(), max_h = pbuffer_max_height();
    const image_size_verdict verdict = check_image_size(width, height, max_w, max_h);
    if (verdict != image_size_verdict::accepted) {
        platform_message_box(nullptr, "Celvan",
                             image_size_message(verdict, config.ui_language, max_w, max_h),
                             mb_ok | mb_icon_warning);
        return false;
    }
    return choose_image_file();
}

void save_capture_png() {
    {
        std::lock_guard<std::mutex> hold(pending_lock);
        // Requests made before the next frame would all write the same picture to the same file,
        // so one entry is enough.
        const bool waiting = std::any_of(pending.begin(), pending.end(), [](const pending_save& p) {
            return p.path == "capture.png";
        });
        if (!waiting) pending.push_back({"capture.png", image_file_png});
    }
    request_image_frame();
}

void save_image_as() {
    std::string name;
    const int kind = choose_save_file(name, image_file_filters(config.ui_language),
                                      save_image_title(config.ui_language));
    // No filter index or no name means there is nothing to save, and no frame is requested.
    if (kind < 1 || name.empty()) return;
    {
        std::lock_guard<std::mutex> hold(pending_lock);
        pending.push_back({name, kind});
    }
    request_image_frame();
}

bool choose_image_file() {
    std::string name;
    const int kind = choose_save_file(name, image_file_filters(config.ui_language),
                                      save_image_title(config.ui_language));
    if (kind < 1 || name.empty()) {
        // Forgets an earlier choice, so a cancelled dialog cannot lead to writing the old file.
        chosen_file.clear();
        chosen_kind = 0;
        return false;
    }
    chosen_file = name;
    chosen_kind = kind;
    return true;
}

// Refers to the stored name itself, which changes with the next choice; copy it to keep it.
const std::string& chosen_image_file() {
    return chosen_file;
}

image_size_request requested_image_size() {
    return requested;
}

void set_requested_image_size(int width, int height) {
    requested = {width, height};
}

std::vector<std::string> take_save_failures() {
    std::lock_guard<std::mutex> hold(pending_lock);
    std::vector<std::string> taken;
    // Swapping with an empty vector takes each message once and leaves the list empty.
    taken.swap(failures);
    return taken;
}

bool save_offscreen_image() {
    if (chosen_file.empty()) return false;
    const int w = std::min(requested.width, pbuffer_max_width());
    const int h = std::min(requested.height, pbuffer_max_height());
    if (!create_pbuffer(w, h)) {
        note_failure(chosen_file,
                     "no off-screen buffer of " + std::to_string(w) + " x " + std::to_string(h));
        return false;
    }
    // The buffer's own size is used for the viewport, the camera and the read, so the three agree.
    glViewport(0, 0, pbuffer_width(), pbuffer_height());
    view_state state;
    place_camera(state, pbuffer_width(), pbuffer_height());
    render_view(state);
    image_buffer image;
    image.channels = 3;
    const bool read = read_pixels_to_image(image, 0, 0, pbuffer_width(), pbuffer_height());
    // The pixels are in memory by now, so the buffer is released before the slower file write,
    // whether or not the read worked.
    destroy_pbuffer();
    if (!read || !write_image_file(image, chosen_file, chosen_kind)) {
        note_failure(chosen_file);
        return false;
    }
    return true;
}

void save_pending_images() {
    std::vector<pending_save> saves;
    {
        std::lock_guard<std::mutex> hold(pending_lock);
        // Takes the whole queue and lets go of the lock before any file is written. Other threads
        // can queue meanwhile, and note_failure can lock without a deadlock.
        saves.swap(pending);
    }
    if (saves.empty()) return;
    image_buffer image;
    if (!read_viewport_image(image)) {
        // The one failed read is reported for each file that waited for it; these requests are not
        // queued again.
        for (const pending_save& s : saves) note_failure(s.path);
        return;
    }
    for (const pending_save& s : saves)
        if (!write_image_file(image, s.path, s.kind)) note_failure(s.path);
}
