// The display machine's side of media messages 12 to 14: decoded by the receive path's codec
// and handed to the media routines, as the network node does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/control_tick.h"
#include "app/input_bindings.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/node_codec.h"
#include "foundation/units.h"
#include "presentation/media_playback.h"

namespace {

// Only the media receivers are set, since these tests send nothing but media payloads.
node_receivers media_receivers() {
    node_receivers r;
    r.start_player_file = start_player_file;
    r.show_image_file = show_image_file;
    r.add_image_entry = add_image_entry;
    r.add_movie_entry = add_movie_entry;
    r.add_audio_entry = add_audio_entry;
    return r;
}

// False when the payload did not pass the codec's checks.
bool deliver(const node_payload& payload) {
    // A true result means only that the payload was decoded and dispatched. It does not say that
    // anything was shown or played: an image index outside the list is delivered with true and
    // changes nothing. The effects can be checked as soon as this returns.
    const auto message = decode_node_payload(payload.data(), payload.size());
    if (!message) return false;
    dispatch_node_message(*message, media_receivers());
    return true;
}

// Puts this process in the role of a display machine, with the network on and the controller off.
// The configuration, the settings, the media lists and the player are global, so they are put back
// on both sides of each test.
class media_messages : public ::testing::Test {
protected:
    void SetUp() override {
        config = configuration();
        config.network_mode = true;
        config.controller = false;
        reset_display_settings();
        clear_media_lists();
    }
    void TearDown() override {
        // The player is stopped before the settings are reset, because stopping writes the title
        // and global fades; in the other order those values would reach the next test.
        stop_media();
        clear_media_lists();
        reset_display_settings();
        config = configuration();
    }
};

TEST_F(media_messages, entries_land_in_their_lists_with_their_kinds) {
    // The first argument selects both list and kind: 0 is a framed image and 1 a full-screen one,
    // both in the image list, 2 is a movie and 3 is audio. Four messages therefore give list sizes
    // of 1, 2 and 1.
    ASSERT_TRUE(deliver(encode_media_list_entry(2, "Earth", "Our planet")));
    ASSERT_TRUE(deliver(encode_media_list_entry(0, "Moon", "Craters")));
    ASSERT_TRUE(deliver(encode_media_list_entry(1, "Sky", "")));
    ASSERT_TRUE(deliver(encode_media_list_entry(3, "Tone", "Beep")));
    EXPECT_EQ(media_list_size(media_list_movies), 1);
    EXPECT_EQ(media_list_size(media_list_images), 2);
    EXPECT_EQ(media_list_size(media_list_audio), 1);
    std::string title, caption;
    int kind = -1;
    // Entries keep their order of arrival: "Moon" came first and has index 0, "Sky" has index 1.
    ASSERT_TRUE(media_list_entry(media_list_images, 1, title, caption, kind));
    EXPECT_EQ(title, "Sky");
    EXPECT_EQ(kind, media_full_screen_image);
    ASSERT_TRUE(media_list_entry(media_list_images, 0, title, caption, kind));
    EXPECT_EQ(caption, "Craters");
    EXPECT_EQ(kind, media_framed_image);
    // Index 2 is one past the last image, and 5 is not one of the lists; both lookups must fail.
    EXPECT_FALSE(media_list_entry(media_list_images, 2, title, caption, kind));
    EXPECT_FALSE(media_list_entry(5, 0, title, caption, kind));
}

TEST_F(media_messages, malformed_entries_add_nothing_and_lists_stay_bounded) {
    node_payload no_caption_end = encode_media_list_entry(2, "Earth", "Our planet");
    // Dropping the last byte takes away the end of the caption, and the decoder must refuse the
    // payload instead of reading on past it.
    no_caption_end.pop_back();
    EXPECT_FALSE(deliver(no_caption_end));
    // The unknown kind 7 is already turned down in decoding, so no receiver is called.
    EXPECT_FALSE(deliver(encode_media_list_entry(7, "Earth", "x")));
    EXPECT_EQ(media_list_size(media_list_movies), 0);
    // The result of each delivery is left unchecked, as only the final size matters: of the 40
    // entries sent, the list keeps no more than its limit.
    for (int i = 0; i < 40; ++i) deliver(encode_media_list_entry(2, std::string(1, 'M').append(std::to_string(i)), ""));
    EXPECT_EQ(media_list_size(media_list_movies), static_cast<int>(media_list_limit));
}

TEST_F(media_messages, an_image_index_outside_the_list_is_ignored) {
    // A mode other than the one for images is set first, so that both a wrong change and the
    // remembered return mode can be told apart. The image list is still empty here, which puts
    // index 0 out of range.
    settings.interaction_mode.store(mode_menu);
    ASSERT_TRUE(deliver(encode_media_path(node_type_image_path, 0, "red.png")));
    EXPECT_EQ(settings.interaction_mode.load(), mode_menu);

    ASSERT_TRUE(deliver(encode_media_list_entry(0, "Red", "Square")));
    ASSERT_TRUE(deliver(encode_media_path(node_type_image_path, 0, "red.png")));
    EXPECT_EQ(settings.interaction_mode.load(), mode_image);
    EXPECT_EQ(image_display_return_mode(), mode_menu);
    EXPECT_FALSE(image_display_full_screen());
    // A second image keeps the mode to return to.
    ASSERT_TRUE(deliver(encode_media_path(node_type_image_path, 0, "red.png")));
    // If the current mode were saved again, this would be mode_image, and leaving the picture
    // would lead back to the picture.
    EXPECT_EQ(image_display_return_mode(), mode_menu);
}

TEST_F(media_messages, a_player_path_without_a_file_name_plays_nothing) {
    // Each of these is valid for the codec, hence the ASSERT_TRUE, yet has no usable last part.
    // The final case shows that a backslash also counts as a separator.
    for (const char* path : {"", "..", "media/", "C:\\movies\\"}) {
        ASSERT_TRUE(deliver(encode_media_path(node_type_player_path, 0, path)));
        EXPECT_FALSE(player_holds_media()) << path;
    }
    // A name climbing out of the directory is kept to its last part, inside it.
    ASSERT_TRUE(deliver(encode_media_path(node_type_player_path, 0, "../../clip.mp4")));
    EXPECT_TRUE(player_holds_media());
    // Starting a file sets the title fade to 0 and asks for a fade-in through the control flag.
    // Stopping sets the title fade to 1 and the global fade to 0.
    EXPECT_EQ(settings.title_fade.load(), 0.0f);
    EXPECT_TRUE(control.title_fade_in);
    stop_media();
    EXPECT_FALSE(player_holds_media());
    EXPECT_EQ(settings.title_fade.load(), 1.0f);
    EXPECT_EQ(settings.global_fade.load(), 0.0f);
}

}  // namespace

namespace {

// Runs with the default configuration and a media directory of its own. Its list has two images:
// "Sun", whose path file exists, and "Far", whose path file does not. The first serves the trigger
// test and the second the test of a missing file.
class standalone_media : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        config = configuration();
        reset_display_settings();
        clear_media_lists();
        dir = std::filesystem::temp_directory_path() /
              ("celvan_media_trigger_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "images.dat") << "one.txt one.txt I Sun Star\nnone.txt none.txt P Far x\n";
        std::ofstream(dir / "one.txt") << "sun.png\n";
        // The list and path files are asked for by bare name, so the media directory must point
        // here before a test reads them. TearDown points it back before the files are deleted.
        set_data_directory(data_dir_media, dir.string());
    }
    void TearDown() override {
        clear_media_lists();
        set_data_directory(data_dir_media, "media");
        reset_display_settings();
        config = configuration();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(standalone_media, the_ten_au_trigger_shows_its_image_once_per_program_choice) {
    ASSERT_TRUE(read_media_list(media_list_images, "images.dat"));
    ASSERT_EQ(media_list_size(media_list_images), 2);
    // Distances are in parsecs. Half and twice this value are 5 and 20 AU, so each call below
    // steps across the 10 AU mark.
    const double au10 = 10 * parsecs_per_au;
    settings.presentation_program.store(0);
    // Arming under program 0 must leave the trigger off, so the crossing that follows has no
    // effect.
    arm_distance_triggers();
    fire_crossed_distance_trigger(au10 / 2, au10 * 2);
    EXPECT_EQ(settings.interaction_mode.load(), mode_navigate) << "armed outside program 1";

    settings.presentation_program.store(1);
    arm_distance_triggers();
    fire_crossed_distance_trigger(au10 / 2, au10 * 2);
    EXPECT_EQ(settings.interaction_mode.load(), mode_image);
    // The mode is put back by hand, since a second firing could not be seen while the image mode
    // was still set. Both directions are then crossed again without arming.
    settings.interaction_mode.store(mode_navigate);
    fire_crossed_distance_trigger(au10 * 2, au10 / 2);
    fire_crossed_distance_trigger(au10 / 2, au10 * 2);
    EXPECT_EQ(settings.interaction_mode.load(), mode_navigate) << "fired twice";

    // Arming again makes the trigger ready once more, and this time it fires on the way in, from
    // 20 to 5 AU.
    arm_distance_triggers();
    fire_crossed_distance_trigger(au10 * 2, au10 / 2);
    EXPECT_EQ(settings.interaction_mode.load(), mode_image);
}

TEST_F(standalone_media, an_entry_whose_list_file_is_missing_shows_nothing) {
    ASSERT_TRUE(read_media_list(media_list_images, "images.dat"));
    // Entry 1 is in the list but its path file is missing; index 2 is past the end of the list.
    // Both are reported as failures.
    EXPECT_FALSE(read_media_paths(1, media_list_images, false));
    EXPECT_FALSE(read_media_paths(2, media_list_images, false));
    show_image(1);
    EXPECT_EQ(settings.interaction_mode.load(), mode_navigate);
    EXPECT_FALSE(read_media_list(media_list_movies, "movies.dat"));
    EXPECT_EQ(media_list_size(media_list_movies), 0);
}

}  // namespace

namespace {

// Sets both flags, which is how a button looks in the tick it goes down. The braces zero the whole
// table first, so the other buttons read as up and unchanged.
input_tables press(int button) {
    input_tables c{};
    c.buttons[button].pressed = 1;
    c.buttons[button].changed = 1;
    return c;
}

TEST_F(media_messages, the_media_controls_run_pause_and_stop) {
    // Overrides the fixture's role of display machine, so the file is started and controlled with
    // the network off.
    config.network_mode = false;
    start_player_file("clip.mp4");
    ASSERT_TRUE(player_holds_media());
    EXPECT_EQ(media_state(), 0) << "opened paused";
    handle_media_joystick(press(button_cir));
    EXPECT_EQ(media_state(), 1);
    // Held, not pressed again: no toggle.
    input_tables held = press(button_cir);
    // The button is still down but did not change in this tick; the toggle must follow the change,
    // or holding it would switch between play and pause on each tick.
    held.buttons[button_cir].changed = 0;
    handle_media_joystick(held);
    EXPECT_EQ(media_state(), 1);
    handle_media_joystick(press(button_cir));
    EXPECT_EQ(media_state(), 0);
    EXPECT_TRUE(handle_media_joystick(press(button_crs)));
    EXPECT_FALSE(player_holds_media());
}

}  // namespace
