// The files around the ini keys: which ini and screen file a machine reads, "servers.dat" and
// the data directories.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/configuration.h"
#include "core/screen_geometry.h"

namespace fs = std::filesystem;

namespace {

// Each case writes small ini, screen or server files into a directory of its own, reads them
// through read_configuration_from and checks the resulting globals. SetUp points where_ at that
// directory and resets the data directories and screen geometry, because this state is
// process-wide and would otherwise carry over between cases. A case may write and read several
// times; files already written stay in place, so later reads see them too. The server list and
// index cases at plain TEST level do without the directory.
class configuration_files : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("celvan_config_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, since the name depends only on the
        // case and would be reused.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        set_directory_spec(where_, dir_.string());
        init_data_directories();
        reset_screen_geometry();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps "\r\n" and CP932 bytes exactly as given.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    void read(const std::string& computer = "pc1") {
        read_configuration_from(where_, computer, "C");
    }

    fs::path dir_;
    directory_spec where_;
};

FILE* text_stream(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    // Writing leaves the position at the end; without the rewind a reader would meet end of file
    // at once.
    std::rewind(f);
    return f;
}

}  // namespace

TEST_F(configuration_files, the_machines_own_ini_file_comes_first) {
    write("celvan.ini", "[Configuration]\nScreenW=100\n");
    read("pc1");
    EXPECT_FLOAT_EQ(config.screen_w, 100);
    write("celvan_pc1.ini", "[Configuration]\nScreenW=120\n");
    read("pc1");
    EXPECT_FLOAT_EQ(config.screen_w, 120);
    // pc2 has no file of its own and falls back to the common one, so the 120 read for pc1 must
    // not linger.
    read("pc2");
    EXPECT_FLOAT_EQ(config.screen_w, 100);
}

TEST_F(configuration_files, file_names_from_windows_match_without_case) {
    write("CELVAN_PC1.INI", "[Configuration]\nScreenW=130\n");
    write("Camera_PC1.cfg", "Translate 1 0 0\n");
    read("pc1");
    EXPECT_FLOAT_EQ(config.screen_w, 130);
    // Translate values are scaled by 100: 1 in the file becomes 100 here.
    EXPECT_DOUBLE_EQ(screen_translation().x, 100);
}

TEST_F(configuration_files, no_file_at_all_gives_every_default) {
    read("pc1");
    EXPECT_FLOAT_EQ(config.screen_z, 217.3f);
    EXPECT_EQ(config.win_w, 768);
    EXPECT_FALSE(config.network_mode);
    EXPECT_FALSE(custom_frustum_enabled());
}

TEST_F(configuration_files, cp932_ini_text_is_read_as_japanese) {
    // "[Landing]\nNameJ=星" in CP932: 星 is 0x90 0xAF.
    write("celvan.ini", "[Landing]\r\nNameJ=\x90\xAF\r\n");
    read();
    // Equality also shows that the carriage return before the newline is not kept in the value.
    EXPECT_EQ(config.landing_name_j, "星");
}

TEST_F(configuration_files, a_computer_name_cannot_leave_the_directory) {
    // Separators become underscores while dots inside a longer name stay. A name that is just ".."
    // loses its dots as well, giving "camera_" + "__" + ".cfg".
    EXPECT_EQ(machine_file_name("celvan_", "../../etc/x", ".ini"), "celvan_.._.._etc_x.ini");
    EXPECT_EQ(machine_file_name("camera_", "..", ".cfg"), "camera___.cfg");
    EXPECT_EQ(machine_file_name("camera_", "a\\b\n", ".cfg"), "camera_a_b_.cfg");
    EXPECT_EQ(machine_file_name("celvan_", "PC-01", ".ini"), "celvan_PC-01.ini");
}

TEST_F(configuration_files, screen_file_by_computer_name_else_the_common_one) {
    write("camera.cfg", "Translate 0.5 0 0\n");
    write("camera_pc1.cfg", "Translate 0 0.25 0\n");
    read("pc1");
    // x is 0 and not 50: the machine's own file replaces the common one, the two are not merged.
    EXPECT_DOUBLE_EQ(screen_translation().x, 0);
    EXPECT_DOUBLE_EQ(screen_translation().y, 25);
    read("pc2");
    EXPECT_DOUBLE_EQ(screen_translation().x, 50);
    EXPECT_DOUBLE_EQ(screen_translation().y, 0);
}

TEST_F(configuration_files, without_a_screen_file_the_pose_comes_from_angle_and_eye_offset) {
    write("celvan.ini", "[Configuration]\nAngle=90\nEyeOffset=2\n");
    read();
    // Turned by -90 degrees about Y, the screen's horizontal axis points along +Z.
    EXPECT_NEAR(eye_axis().x, 0, 1e-8);
    EXPECT_NEAR(eye_axis().z, 1, 1e-8);
    // The offset of 2 runs along the turned axis and so ends up in z. Unlike Translate, it is not
    // multiplied by 100.
    EXPECT_NEAR(screen_translation().z, 2, 1e-7);
    // A screen file replaces the pose but keeps the eye axis.
    write("camera.cfg", "Translate 0 0 0\n");
    read();
    EXPECT_NEAR(screen_translation().z, 0, 1e-12);
    // A quaternion with w = 1 is the identity, so the turn from Angle is gone.
    EXPECT_NEAR(screen_orientation().w, 1, 1e-12);
    EXPECT_NEAR(eye_axis().z, 1, 1e-8);
}

TEST_F(configuration_files, frustum_of_the_screen_file_uses_the_ini_depth_planes) {
    write("celvan.ini", "[Configuration]\nNearZ=20\nMidZ=1000\nFarZ=1e6\n");
    write("camera.cfg", "Frustum -1 1 -0.75 0.75 2 0\n");
    read();
    ASSERT_TRUE(custom_frustum_enabled());
    // Edges are given at distance 2 and scaled to each near plane: -1 * 20 / 2 = -10 here, and 1 *
    // 1000 / 2 = 500 for the far frustum, which begins at MidZ.
    EXPECT_FLOAT_EQ(fixed_near_frustum().left, -10);
    EXPECT_FLOAT_EQ(fixed_near_frustum().far, 1000);
    EXPECT_FLOAT_EQ(fixed_far_frustum().right, 500);
    EXPECT_FLOAT_EQ(fixed_far_frustum().far, 1e6f);
}

TEST_F(configuration_files, a_controller_reads_its_display_machines) {
    write("celvan.ini", "[Network]\nNetworkMode=1\nControler=1\n");
    write("servers.dat", "display1 50004\n192.168.0.12\t50005\n");
    read();
    EXPECT_TRUE(config.controller);
    ASSERT_EQ(display_nodes.count(), 2);
    EXPECT_EQ(display_nodes.nodes[0].host, "display1");
    EXPECT_EQ(display_nodes.nodes[1].port, 50005);
    EXPECT_EQ(display_nodes.nodes[1].socket, -1);
}

// Only the controller role is dropped; network mode stays on.
TEST_F(configuration_files, a_controller_without_servers_dat_runs_as_a_display_machine) {
    write("celvan.ini", "[Network]\nNetworkMode=1\nControler=1\n");
    read();
    EXPECT_TRUE(config.network_mode);
    EXPECT_FALSE(config.controller);
    EXPECT_EQ(display_nodes.count(), 0);
}

TEST_F(configuration_files, a_display_machine_does_not_read_servers_dat) {
    write("celvan.ini", "[Network]\nNetworkMode=1\n");
    write("servers.dat", "display1 50004\n");
    read();
    EXPECT_EQ(display_nodes.count(), 0);
}

// A pair that does not convert ends the list: after "b x" the valid "c 3" is not reached, so the
// count is 1. A pair that converts but is unusable is merely skipped, such as port 0, 70000 or -5,
// or a host of 260 characters, while 259 still pass. Thirteen pairs, h0 to h12, leave twelve, the
// last being h11.
TEST(server_list, pairs_until_the_first_that_does_not_convert_and_at_most_twelve) {
    struct row {
        std::string text;
        int count;
        const char* last_host;
        int last_port;
    } rows[] = {
        {"", 0, nullptr, 0},
        {"a 1 b 2 c 3", 3, "c", 3},
        {"a 1\nb x\nc 3\n", 1, "a", 1},
        {"a 1\nb", 1, "a", 1},
        {"a 50004junk 2", 2, "junk", 2},  // the port's digits end where "%d" stops
        {"h0 1 h1 1 h2 1 h3 1 h4 1 h5 1 h6 1 h7 1 h8 1 h9 1 h10 1 h11 1 h12 1", 12, "h11", 1},
        // Entries no socket can use are skipped, the rest still count.
        {"a 0\nb 70000\nc -5\nd 4000", 1, "d", 4000},
        {std::string(260, 'x') + " 1\nshort 2", 1, "short", 2},
        {std::string(259, 'y') + " 7", 1, nullptr, 7},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(read_server_list(text_stream(r.text)));
        ASSERT_EQ(display_nodes.count(), r.count) << r.text.substr(0, 40);
        // back() on an empty vector is undefined, so rows without entries stop here.
        if (r.count == 0) continue;
        if (r.last_host) {
            EXPECT_EQ(display_nodes.nodes.back().host, r.last_host);
        }
        EXPECT_EQ(display_nodes.nodes.back().port, r.last_port);
    }
    // The last row left one entry, so the count of 0 shows that a null stream empties the list and
    // still counts as success.
    EXPECT_TRUE(read_server_list(nullptr));
    EXPECT_EQ(display_nodes.count(), 0);
}

TEST_F(configuration_files, data_directories_default_and_configured) {
    read();
    EXPECT_EQ(data_file_path(data_directory(data_dir_data), "hip.dat"), "./data/hip.dat");
    EXPECT_EQ(data_file_path(data_directory(data_dir_textures), "earth.jpg"),
              "./textures/earth.jpg");
    EXPECT_EQ(data_file_path(data_directory(data_dir_media), "a.mpg"), "./media/a.mpg");
    EXPECT_EQ(data_file_path(data_directory(data_dir_spacecraft), "b.3ds"), "./spacecraft/b.3ds");
    EXPECT_EQ(data_file_path(data_directory(data_dir_title), "c.txt"), "./title/c.txt");

    // Covers backslashes turned into slashes, a trailing separator that is not doubled, an
    // absolute path, and an empty value that keeps the default "./media".
    write("celvan.ini",
          "[Directory]\nData=catalogues\\hip\\\nTextures=/opt/celvan/tex\nMedia=\nTitle=titles/\n");
    read();
    EXPECT_EQ(data_file_path(data_directory(data_dir_data), "hip.dat"), "catalogues/hip/hip.dat");
    EXPECT_EQ(data_file_path(data_directory(data_dir_textures), "earth.jpg"),
              "/opt/celvan/tex/earth.jpg");
    EXPECT_EQ(data_file_path(data_directory(data_dir_media), "a.mpg"), "./media/a.mpg");
    EXPECT_EQ(data_file_path(data_directory(data_dir_title), "c.txt"), "titles/c.txt");
}

TEST(data_directories, an_index_outside_the_five_changes_nothing) {
    // Needed because this case has no fixture, and an earlier one may have configured other
    // directories.
    init_data_directories();
    set_data_directory(5, "elsewhere");
    set_data_directory(-1, "elsewhere");
    EXPECT_EQ(data_file_path(data_directory(data_dir_data), "x"), "./data/x");
    // Reading outside the valid indices 0 to 4 yields an empty directory.
    EXPECT_EQ(data_directory(5).directory, "");
}
