// Saving the picture: the capture and Save Image As hand their work to the frame, which reads
// what it drew; the image of any size renders into an off-screen framebuffer.
#define GL_GLEXT_PROTOTYPES 1
#include "presentation/image_saving.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/configuration.h"
#include "app/frame_composition.h"
#include "app/pixel_buffer.h"
#include "foundation/image_files.h"
#include "render_harness.h"
#include "render_scene.h"

namespace {

namespace fs = std::filesystem;

// Makes a fresh directory the current one for the life of a test, so that relative names such as
// capture.png land in it. The former directory is read by the member initializer, before the
// constructor body changes it.
struct scratch_directory {
    fs::path path;
    fs::path previous = fs::current_path();
    scratch_directory() {
        // mkdtemp writes the generated name over the X's, so this must be a writable array. If it
        // fails, path stays empty and the current directory is left alone; SetUp checks for that.
        char pattern[] = "/tmp/celvan-save-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
        if (!path.empty()) fs::current_path(path);
    }
    ~scratch_directory() {
        // The process leaves the directory before it is removed. The error_code overload keeps a
        // failed removal from throwing out of the destructor.
        fs::current_path(previous);
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// The Save As dialog's answer.
std::string dialog_path;
// The filter the dialog reports as chosen, one of the image_file_ values; -1 stands for a
// cancelled dialog.
int dialog_filter = 0;
int dialog_calls = 0;
// Answers at once from the variables the test has set and counts the call. An unexpected number of
// filters is answered like a cancel, so the test then misses its file.
int answer_dialog(std::string& path, const std::vector<file_filter>& filters, const std::string&) {
    ++dialog_calls;
    if (filters.size() != 3) return -1;
    path = dialog_path;
    return dialog_filter;
}

std::string first_bytes(const fs::path& file, std::size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    // Cut to what was really read: a missing file gives an empty string and a short one fewer
    // bytes, so a comparison fails cleanly.
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

int worst_difference(const image_buffer& a, const image_buffer& b) {
    // 256 is more than two byte values can differ by, so pictures of different shape fail whatever
    // tolerance the caller allows.
    if (a.width != b.width || a.height != b.height || a.channels != b.channels) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
    return worst;
}

class image_saving : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        ASSERT_FALSE(scratch.path.empty());
        harness.prepare();
        set_test_view();
        use_test_scene();
        set_save_dialog_backend(answer_dialog);
        dialog_calls = 0;
        // Taking the failures also empties the list, so messages left by an earlier test cannot be
        // counted in this one.
        take_save_failures();
    }
    // Runs after a skipped SetUp too. The dialog backend and the off-screen buffer outlive the
    // fixture object, so they are reset here for the next test.
    void TearDown() override {
        stop_hook();
        set_save_dialog_backend(nullptr);
        destroy_pbuffer();
        take_save_failures();
    }
    // One frame drawn; the saves waiting for it carried out before anything else is drawn.
    image_buffer frame_with_saves() {
        render_frame();
        save_pending_images();
        glFinish();
        return read_framebuffer(harness.width, harness.height);
    }
    render_harness harness;
    scratch_directory scratch;
};

TEST_F(image_saving, capture_writes_what_the_frame_drew) {
    save_capture_png();
    save_capture_png();  // asked twice before the frame: one file
    const image_buffer shown = frame_with_saves();
    image_buffer saved;
    ASSERT_TRUE(load_png("capture.png", saved));
    EXPECT_EQ(saved.channels, 3);
    // One step per channel is allowed between the file and the separate read of the framebuffer.
    EXPECT_LE(worst_difference(saved, shown), 1);
    EXPECT_TRUE(take_save_failures().empty());
    // Nothing is written again by the next frame.
    fs::remove("capture.png");
    // The first file was removed above, so its presence after this frame would mean that the
    // request had not been used up.
    frame_with_saves();
    EXPECT_FALSE(fs::exists("capture.png"));
}

TEST_F(image_saving, save_as_writes_the_format_of_the_filter_whatever_the_name) {
    struct row {
        int filter;
        const char* name;
        std::string magic;
    };
    // Each name carries the extension of another format, so only the filter can account for the
    // leading bytes found in the file.
    const row rows[] = {
        {image_file_bmp, "picture.png", "BM"},
        {image_file_jpeg, "picture.bmp", "\xFF\xD8"},
        {image_file_png, "picture.jpg", "\x89PNG"},
    };
    for (const row& r : rows) {
        dialog_path = (scratch.path / r.name).string();
        dialog_filter = r.filter;
        save_image_as();
        frame_with_saves();
        EXPECT_EQ(first_bytes(dialog_path, r.magic.size()), r.magic) << r.name;
        fs::remove(dialog_path);
    }
    // One dialog for each of the three rows: drawing the frame does not ask again.
    EXPECT_EQ(dialog_calls, 3);
}

TEST_F(image_saving, a_save_that_cannot_be_written_is_reported_and_leaves_no_file) {
    // The scratch directory is new and has no "missing" folder, so the file cannot be opened for
    // writing.
    dialog_path = (scratch.path / "missing" / "picture.png").string();
    dialog_filter = image_file_png;
    save_image_as();
    frame_with_saves();
    // Emptied here, so that the check after the cancelled dialog sees only what that second
    // attempt reports.
    const std::vector<std::string> failures = take_save_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Cannot save the image \"" + dialog_path + "\""), std::string::npos)
        << failures[0];
    EXPECT_FALSE(fs::exists(dialog_path));
    // A cancelled dialog saves nothing and reports nothing.
    dialog_filter = -1;
    save_image_as();
    frame_with_saves();
    EXPECT_TRUE(take_save_failures().empty());
}

TEST_F(image_saving, the_image_of_any_size_shows_the_view_of_the_window) {
    ASSERT_TRUE(load_pbuffer_extensions());
    ASSERT_GE(pbuffer_max_width(), 4096);
    const image_buffer shown = frame_with_saves();
    dialog_path = (scratch.path / "same.png").string();
    dialog_filter = image_file_png;
    // Choosing only stores the path and format; the picture is rendered and written by
    // save_offscreen_image().
    ASSERT_TRUE(choose_image_file());
    EXPECT_EQ(chosen_image_file(), dialog_path);
    set_requested_image_size(harness.width, harness.height);
    GLint framebuffer_before = 0;
    // Remembered rather than taken to be 0, so the check holds whichever framebuffer the harness
    // draws into.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_before);
    ASSERT_TRUE(save_offscreen_image());
    image_buffer same;
    ASSERT_TRUE(load_png(dialog_path, same));
    EXPECT_LE(worst_difference(same, shown), 1);
    // The window's framebuffer and viewport are back.
    GLint framebuffer_after = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_after);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(framebuffer_after, framebuffer_before);
    EXPECT_EQ(viewport[2], harness.width);
    EXPECT_EQ(viewport[3], harness.height);

    // Twice the size: the same view at twice the resolution (the centre square stays centred).
    set_requested_image_size(2 * harness.width, 2 * harness.height);
    // Writes over the same file without another dialog, since the chosen path stays in force
    // between saves.
    ASSERT_TRUE(save_offscreen_image());
    image_buffer twice;
    ASSERT_TRUE(load_png(dialog_path, twice));
    EXPECT_EQ(twice.width, 2 * harness.width);
    EXPECT_EQ(twice.height, 2 * harness.height);
    // The centre doubles with the size: in a 320 x 240 window, pixel (160, 120) corresponds to
    // (320, 240) in the 640 x 480 image.
    const rgb_pixel a = pixel_at(shown, harness.width / 2, harness.height / 2);
    const rgb_pixel b = pixel_at(twice, harness.width, harness.height);
    EXPECT_EQ(std::tie(a.r, a.g, a.b), std::tie(b.r, b.g, b.b));
}

TEST_F(image_saving, the_framebuffer_is_made_anew_for_a_new_size_and_refuses_an_empty_one) {
    ASSERT_TRUE(load_pbuffer_extensions());
    GLint before = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &before);
    // The second call comes without a destroy in between, so creating must itself replace a buffer
    // of another size.
    ASSERT_TRUE(create_pbuffer(64, 32));
    EXPECT_EQ(pbuffer_width(), 64);
    ASSERT_TRUE(create_pbuffer(100, 50));
    EXPECT_EQ(pbuffer_width(), 100);
    EXPECT_EQ(pbuffer_height(), 50);
    // A width beyond the limit is cut to the limit instead of refused, unlike in the size dialog.
    ASSERT_TRUE(create_pbuffer(pbuffer_max_width() + 10, 8));
    EXPECT_EQ(pbuffer_width(), pbuffer_max_width());
    EXPECT_TRUE(destroy_pbuffer());
    GLint after = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, before);
    // Zero and negative sizes are refused, and the binding read afterwards shows that a refusal
    // leaves the current framebuffer bound.
    EXPECT_FALSE(create_pbuffer(0, 8));
    EXPECT_FALSE(create_pbuffer(8, -1));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, before);
    // GL keeps an error until it is read, so this one check covers the calls of the whole test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

std::vector<std::string> boxes;
// Keeps the text and answers OK immediately, so no box waits for a user.
int record_box(void*, const std::string&, const std::string& text, unsigned) {
    boxes.push_back(text);
    return mb_result_ok;
}

TEST_F(image_saving, the_size_dialog_stays_open_on_a_bad_size_or_a_cancelled_file_dialog) {
    ASSERT_TRUE(load_pbuffer_extensions());
    set_message_box_backend(record_box);
    boxes.clear();
    // Language 2 selects the English texts that the rows expect.
    config.ui_language = 2;
    dialog_path = (scratch.path / "sized.png").string();
    dialog_filter = image_file_png;
    // The limits depend on the GL driver, so the too-large row and its message are built from them
    // at run time.
    const int max_w = pbuffer_max_width(), max_h = pbuffer_max_height();
    struct row {
        int width, height;
        int filter;  // the file dialog's answer
        bool ends;
        std::string message;
    };
    const row rows[] = {
        {0, 100, image_file_png, false, "Both values must be larger than zero"},
        {max_w + 1, 100, image_file_png, false,
         "Maximum size is  " + std::to_string(max_w) + " x " + std::to_string(max_h)},
        {300, 200, -1, false, ""},
        {300, 200, image_file_bmp, true, ""},
    };
    // The rows follow the order of the dialog's checks. A bad size shows a box and never reaches
    // the file dialog; a good size opens it, and only a chosen file ends the size dialog. So 300 x
    // 200 returns false with answer -1 and true with a filter.
    for (const row& r : rows) {
        boxes.clear();
        dialog_calls = 0;
        dialog_filter = r.filter;
        EXPECT_EQ(image_size_dialog_save(r.width, r.height), r.ends) << r.width;
        // front() on an empty vector is undefined, hence the empty string when no box was shown.
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.front(), r.message) << r.width;
        // The file dialog opens only for a size within the limits.
        EXPECT_EQ(dialog_calls, r.message.empty() ? 1 : 0) << r.width;
        // The size is kept as typed, not clamped.
        EXPECT_EQ(requested_image_size().width, r.width);
    }
    EXPECT_EQ(chosen_image_file(), dialog_path);
    set_message_box_backend(nullptr);
    // What was chosen is rendered at that size, as BMP although the name ends in .png.
    ASSERT_TRUE(save_offscreen_image());
    image_buffer saved;
    // Loading with the BMP reader is itself the check of the format, since the name says
    // otherwise.
    ASSERT_TRUE(load_bmp(dialog_path, saved));
    EXPECT_EQ(saved.width, 300);
    EXPECT_EQ(saved.height, 200);
    // A buffer that cannot be made is reported, not passed over.
    set_requested_image_size(0, 200);
    // Width 0 makes creating the buffer fail, which must give both a false result and exactly one
    // message.
    EXPECT_FALSE(save_offscreen_image());
    const std::vector<std::string> failures = take_save_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no off-screen buffer"), std::string::npos) << failures[0];
}

TEST(image_size_dialog, checks_and_messages) {
    struct row {
        int width, height;
        image_size_verdict verdict;
    };
    // The limits are inclusive: 4096 x 2048 passes, one more in either direction does not. Height
    // 2049 is below the width limit, so that row shows that each side is held to its own maximum.
    const row rows[] = {
        {0, 5, image_size_verdict::not_positive},   {5, -1, image_size_verdict::not_positive},
        {4096, 2048, image_size_verdict::accepted}, {1, 1, image_size_verdict::accepted},
        {4097, 1, image_size_verdict::too_large},   {1, 2049, image_size_verdict::too_large},
    };
    for (const row& r : rows)
        EXPECT_EQ(check_image_size(r.width, r.height, 4096, 2048), r.verdict)
            << r.width << "x" << r.height;
    // The maximum does not appear in this message, so the 1, 1 passed here has no effect on the
    // text.
    EXPECT_EQ(image_size_message(image_size_verdict::not_positive, 2, 1, 1),
              "Both values must be larger than zero");
    EXPECT_EQ(image_size_message(image_size_verdict::not_positive, 0, 1, 1),
              "１以上の値を指定してください");
    EXPECT_EQ(image_size_message(image_size_verdict::too_large, 2, 4096, 2048),
              "Maximum size is  4096 x 2048");
    EXPECT_EQ(image_size_message(image_size_verdict::too_large, 1, 4096, 2048),
              "最大サイズは  4096 x 2048  です");
    // An accepted size has no text, which the dialog test relies on to tell that no box is due.
    EXPECT_EQ(image_size_message(image_size_verdict::accepted, 2, 4096, 2048), "");
    EXPECT_EQ(image_size_max_label(2, 16384), "MAX: 16384");
    EXPECT_EQ(image_size_max_label(0, 16384), "最大： 16384");
}

TEST(image_file_dialog, filters_and_title_by_language) {
    // The order is checked as well as the texts: JPEG, PNG, then BMP.
    const std::vector<file_filter> english = image_file_filters(2);
    ASSERT_EQ(english.size(), 3u);
    EXPECT_EQ(english[0].description, "JPEG (*.jpg)");
    EXPECT_EQ(english[1].pattern, "*.png");
    EXPECT_EQ(english[2].description, "Bitmap File (*.bmp)");
    EXPECT_EQ(image_file_filters(0)[2].description, "ビットマップ ファイル (*.bmp)");
    EXPECT_EQ(save_image_title(2), "Save Image As...");
    EXPECT_EQ(save_image_title(1), "画像をファイルに保存");
    image_buffer one;
    alloc_image(one, 1, 1, 3);
    // The image itself is valid, so the refusal can only come from the format number 4, and it
    // must leave no file behind.
    EXPECT_FALSE(write_image_file(one, "/tmp/never.png", 4));
    EXPECT_FALSE(fs::exists("/tmp/never.png"));
}

}  // namespace
