// Camera paths in the running program: three key frames recorded with the keypad and saved
// through the in-scene menu, then, after a restart, loaded, played and recorded as an AVI
// movie, a PNG sequence and the cube faces.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "foundation/image_files.h"
#include "program_harness.h"

namespace {

namespace fs = std::filesystem;

// Real key presses, each held for a few ticks: the menu keys are polled by the control tick.
constexpr key_timing held_keys{.hold = 0.2, .gap = 0.15};

std::string run_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string settings_text(const std::string& type) {
    std::string keys =
        "[System]\nMultipleLaunch=1\n[Window]\nWinX=30\nWinY=30\nWinW=320\nWinH=240\n"
        "[Menu]\nSystemMenu=0\n[MakeMovie]\nEnable=1\nFileName=path.avi\nType=" +
        type + "\n";
    return keys + data_directory_setting();
}

// Waits until the file exists and has stopped growing.
bool wait_for_file(const std::string& path, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::uintmax_t last = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code e;
        const std::uintmax_t size = fs::file_size(path, e);
        if (!e && size > 0 && size == last) return true;
        last = e ? 0 : size;
        std::this_thread::sleep_for(500ms);
    }
    return false;
}

// What the test directory holds, for a failure's message.
std::string listing(const std::string& root) {
    std::string out = "files:";
    for (const auto& e : fs::recursive_directory_iterator(root))
        out += " " + fs::relative(e.path(), root).string();
    return out;
}

class camera_path_program : public program_fixture {
  protected:
    Window started(program& p, const std::string& type, const std::string& log) {
        write_file(root.path + "/celvan.ini", settings_text(type));
        start(p, root.path, log);
        const Window view = drawn_view(p);
        if (view) area = size_of(x.display, view);
        return view;
    }
    // Opens Set Path (the Main Menu's last row) and runs its row, then closes the menu.
    bool path_menu_row(Window view, int row) {
        if (!send_keys(view, {"x", "u", "x"}, held_keys)) return false;
        for (int i = 0; i < row; ++i)
            if (!send_keys(view, {"d"}, held_keys)) return false;
        return send_keys(view, {"x", "z", "z"}, held_keys);
    }
    // Loads path.dat with every interval set to the given one, then records it with 'M'.
    bool load_and_record(Window view, int interval) {
        const std::string path = root.path + "/path.dat";
        const std::string text =
            std::regex_replace(read_file(path), std::regex("it:[0-9]+"), "it:" + std::to_string(interval));
        write_file(path, text);
        return path_menu_row(view, 3) && send_keys(view, {"m"}, held_keys);
    }
    window_size area;  // the drawing area: the size of every captured frame
};

TEST_F(camera_path_program, records_saves_loads_plays_and_captures_a_path) {
    {
        program p;
        const Window view = started(p, "AVI", "record.log");
        ASSERT_NE(view, 0u) << p.output();
        // Path Info on, then three key frames with the view turned between them.
        ASSERT_TRUE(path_menu_row(view, 0));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(view) +
                               " key Num_Lock key KP_0 keydown Left sleep 1 keyup Left key KP_0"
                               " keydown Up sleep 1 keyup Up key KP_0 >/dev/null 2>&1")
                                  .c_str()),
                  0);
        ASSERT_TRUE(path_menu_row(view, 2));
        ASSERT_TRUE(wait_for_file(root.path + "/path.dat", 20s)) << p.output();
        EXPECT_TRUE(close_program(p, x.display)) << p.output();
    }
    const std::string saved = read_file(root.path + "/path.dat");
    EXPECT_NE(saved.find("Frame = 2\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Frame = 3\n"), std::string::npos) << saved;
    std::smatch m;
    std::vector<std::string> orientations;
    for (auto it = saved.cbegin(); std::regex_search(it, saved.cend(), m, std::regex("or:[^\n]*"));
         it = m.suffix().first)
        orientations.push_back(m.str());
    ASSERT_EQ(orientations.size(), 3u);
    EXPECT_NE(orientations[0], orientations[1]) << "the view did not turn between key frames";
    EXPECT_NE(orientations[1], orientations[2]);

    // Restarted: load, record 2 x 30 frames into the AVI file.
    {
        program p;
        const Window view = started(p, "AVI", "avi.log");
        ASSERT_NE(view, 0u) << p.output();
        ASSERT_TRUE(load_and_record(view, 30));
        ASSERT_TRUE(wait_for_file(root.path + "/path.avi", 120s)) << p.output();
        std::this_thread::sleep_for(2s);
        const std::string probe = run_output(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
            root.path + "/path.avi'");
        EXPECT_EQ(probe, std::to_string(area.width) + "," + std::to_string(area.height) +
                             ",30/1,60\n")
            << p.output();
        // Play Path: the view moves, and the playback ends.
        ASSERT_TRUE(path_menu_row(view, 1));
        std::this_thread::sleep_for(3s);
        EXPECT_TRUE(close_program(p, x.display)) << p.output();
    }
    // A PNG sequence of 2 x 2 frames.
    {
        program p;
        const Window view = started(p, "PNG", "png.log");
        ASSERT_NE(view, 0u) << p.output();
        ASSERT_TRUE(load_and_record(view, 2));
        ASSERT_TRUE(wait_for_file(root.path + "/mv_C_00003.png", 120s))
            << p.output() << listing(root.path);
        for (int i = 0; i < 4; ++i) {
            image_buffer image;
            char name[32];
            std::snprintf(name, sizeof name, "/mv_C_%05d.png", i);
            ASSERT_TRUE(load_image_file(root.path + name, image)) << name;
            EXPECT_EQ(image.width, area.width);
            EXPECT_EQ(image.height, area.height);
        }
        EXPECT_FALSE(fs::exists(root.path + "/mv_C_00004.png"));
        // Frames 0 and 2 are the first two key frames, between which the view turned (only
        // the stars show it: without the catalogues the sky is black).
        if (std::getenv("CELVAN_DATA_DIR")) {
            image_buffer key0, key1;
            ASSERT_TRUE(load_image_file(root.path + "/mv_C_00000.png", key0));
            ASSERT_TRUE(load_image_file(root.path + "/mv_C_00002.png", key1));
            EXPECT_NE(key0.pixels, key1.pixels) << "the recording did not follow the key frames";
        }
        if (const char* shots = std::getenv("CELVAN_SCENE_SHOTS"))
            for (const char* name : {"mv_C_00000.png", "mv_C_00002.png"})
                fs::copy_file(root.path + "/" + name, std::string(shots) + "/path_" + name,
                              fs::copy_options::overwrite_existing);
        EXPECT_TRUE(close_program(p, x.display)) << p.output();
    }
    // The cube faces of 2 x 1 frames: twelve directories, one TGA per frame in each.
    {
        program p;
        const Window view = started(p, "CUBIC", "cube.log");
        ASSERT_NE(view, 0u) << p.output();
        ASSERT_TRUE(load_and_record(view, 1));
        ASSERT_TRUE(wait_for_file(root.path + "/cubic_movie/BCK_R/mv_C__BCK_R_00001.tga", 120s))
            << p.output() << listing(root.path);
        for (const char* face : {"LFT", "RGT", "TOP", "BTM", "CTR", "BCK"})
            for (const char* eye : {"L", "R"})
                for (int i = 0; i < 2; ++i) {
                    char name[96];
                    std::snprintf(name, sizeof name, "/cubic_movie/%s_%s/mv_C__%s_%s_%05d.tga", face,
                                  eye, face, eye, i);
                    image_buffer image;
                    ASSERT_TRUE(load_image_file(root.path + name, image)) << name;
                    EXPECT_EQ(image.width, area.width);
                    EXPECT_EQ(image.height, area.height);
                }
        EXPECT_TRUE(close_program(p, x.display)) << p.output();
    }
}

}  // namespace

namespace {

TEST_F(camera_path_program, a_frame_that_cannot_be_written_stops_the_recording_and_says_so) {
    std::string path = "JD = 2460000.500000\n\n";
    for (int i = 0; i < 3; ++i)
        path += "Frame = " + std::to_string(i) + "\ntp:0 0 0\ncm:0 0 0\nor:1 0 0 " +
                std::to_string(0.1 * i) + "\nsc:1e-5\nLr:1\nit:2\nty:0\nfx:0\n\n";
    write_file(root.path + "/path.dat", path);
    // The second frame's name is taken by a directory.
    fs::create_directories(root.path + "/mv_C_00001.png");
    program p;
    const Window view = started(p, "PNG", "failing.log");
    ASSERT_NE(view, 0u) << p.output();
    ASSERT_TRUE(load_and_record(view, 2));
    ASSERT_TRUE(p.wait_for("mv_C_00001.png could not be written; the recording stopped after 1 frames",
                           120s))
        << p.output();
    EXPECT_TRUE(answer_message_box(x.display, p.pid)) << "no message box";
    image_buffer first;
    EXPECT_TRUE(load_image_file(root.path + "/mv_C_00000.png", first)) << "the frame written stays";
    EXPECT_FALSE(fs::exists(root.path + "/mv_C_00002.png")) << "the recording went on";
    EXPECT_TRUE(close_program(p, x.display)) << p.output();
}

}  // namespace
