/*
 * Runs the dialogs and messages around image saving on the side of the window.
 * save_image_with_size asks for a size and a file, then renders with the context current and the
 * scene locked, and finally requests a frame. after_frame_saves shows the collected failures and
 * then gives the test hook its turn. The hook replaces the dialog backends with functions that
 * answer from its stored request, so it passes through the same save functions as a user would.
 */
#include "presentation/image_saving.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>

#include "core/configuration.h"
#include "app/main_window.h"
#include "app/pixel_buffer.h"
#include "foundation/message_box.h"
#include "platform/image_size_dialog.h"
#include "platform/window_system.h"

namespace {

bool english() {
    return config.ui_language == 2;
}

bool size_dialog_opened = false;

// The test hook (CELVAN_TEST_SAVE) stands in for the window menu and its dialogs until the
// menu has the Save items: "as <filter> <path>" or "size <width> <height> <filter> <path>",
// carried out once after the first frames.
struct test_save {
    bool active = false;
    bool with_size = false;
    int width = 0, height = 0, kind = 0;
    std::string path;
};
test_save test_request;
bool test_request_read = false;

test_save read_test_request() {
    test_save t;
    const char* text = std::getenv("CELVAN_TEST_SAVE");
    if (!text) return t;
    std::istringstream in(text);
    std::string what;
    in >> what;
    // "size 800 600 2 out.png" gives width, height, filter and path; "as 2 out.png" has no size.
    // Another first word leaves the request inactive.
    if (what == "size") {
        t.with_size = true;
        in >> t.width >> t.height;
    } else if (what != "as") {
        return t;
    }
    in >> t.kind;
    // The rest of the line is the path, so it may contain blanks.
    std::getline(in >> std::ws, t.path);
    t.active = !in.fail() && !t.path.empty();
    return t;
}

int test_save_dialog(std::string& path, const std::vector<file_filter>&, const std::string&) {
    path = test_request.path;
    return test_request.kind;
}

// Presses Save once and returns whatever the answer, so a refused size does not keep it waiting.
void test_size_dialog(const image_size_dialog_texts&, int& width, int& height,
                      const std::function<bool(int, int)>& on_save) {
    width = test_request.width;
    height = test_request.height;
    on_save(width, height);
}

int frames_seen = 0;

void run_test_request() {
    if (!test_request_read) {
        test_request_read = true;
        test_request = read_test_request();
    }
    // Frames are counted only while a request is active: the first call returns and the second
    // carries it out.
    if (!test_request.active || ++frames_seen < 2) return;
    test_request.active = false;
    set_save_dialog_backend(test_save_dialog);
    set_image_size_dialog_backend(test_size_dialog);
    if (test_request.with_size)
        save_image_with_size();
    else
        save_image_as();
}

}  // namespace

void save_image_with_size() {
    if (!pbuffer_supported()) return;
    const int max_w = pbuffer_max_width(), max_h = pbuffer_max_height();
    // The first opening proposes 1024 x 1024, or less where a maximum is smaller; later ones start
    // from the last size.
    if (!size_dialog_opened) {
        set_requested_image_size(std::min(1024, max_w), std::min(1024, max_h));
        size_dialog_opened = true;
    }
    const image_size_request last = requested_image_size();
    int width = std::min(last.width, max_w), height = std::min(last.height, max_h);
    const int lang = config.ui_language;
    bool dialog_chose = false;
    image_size_dialog_texts texts;
    texts.title = english() ? "Save Image with Arbitrary Size" : "任意のサイズで画像を保存";
    texts.width_label = english() ? "Width" : "幅";
    texts.height_label = english() ? "Height" : "高さ";
    texts.max_width_label = image_size_max_label(lang, max_w);
    texts.max_height_label = image_size_max_label(lang, max_h);
    texts.save = english() ? "Save" : "保存";
    texts.cancel = english() ? "Cancel" : "キャンセル";
    // The returned value tells the dialog whether it may close. A refused size followed by Cancel
    // leaves dialog_chose false.
    run_image_size_dialog(texts, width, height, [&](int w, int h) {
        dialog_chose = image_size_dialog_save(w, h);
        return dialog_chose;
    });
    // Keeps the values the dialog left behind, also when no file was chosen.
    set_requested_image_size(width, height);
    if (!dialog_chose) return;
    set_wait_cursor(true);
    if (make_gl_current(true)) {
        // save_offscreen_image needs both the current context and this lock. The lock ends with
        // the block, before the context is released.
        std::lock_guard<std::mutex> hold(scene_lock);
        save_offscreen_image();
    }
    make_gl_current(false);
    set_wait_cursor(false);
    // The next frame puts the window's own camera and viewport back.
    request_image_frame();
}

void after_frame_saves() {
    static bool running = false;
    // A message box runs its own loop, which may draw frames and come back here.
    if (running) return;
    running = true;
    // Takes the list before showing anything; failures added while a box is open wait for a later
    // call.
    const std::vector<std::string> messages = take_save_failures();
    for (const std::string& text : messages)
        platform_message_box(nullptr, "Celvan", text, mb_ok | mb_icon_error);
    run_test_request();
    running = false;
}
