/*
 * Checks the command that turns the labels on or off together, and the wording of the quit
 * question. The label code is handed its state through callbacks, so the fake puts plain fields
 * behind them and the test compares those fields with the row after one call.
 */
#include "app/key_commands.h"

#include <gtest/gtest.h>

#include "core/view_camera.h"
#include "core/view_targets.h"

namespace {

struct fake_labels {
    int view = 1;
    bool date = true, ecliptic = false;
    int stars = 0x03, constellations = 0x03, scale = 0;
    int bodies[4] = {0x03, 0x03, 0x03, 0x03};
    int redraws = 0;
    label_switches switches() {
        label_switches s;
        s.view_mode = [this] { return view; };
        s.date_shown = [this] { return date; };
        s.set_date_display = [this](bool on) { date = on; };
        // The ecliptic has a setter but no getter here, so its state has no part in the choice
        // between on and off.
        s.set_ecliptic_display = [this](bool on) { ecliptic = on; };
        s.star_bits = [this] { return stars; };
        s.set_star_flags = [this](int v) { stars = v; };
        s.body_flags = [this](int g) { return bodies[g]; };
        s.set_body_flags = [this](int g, int v) { bodies[g] = v; };
        s.constellation_bits = [this] { return constellations; };
        s.set_constellation_flags = [this](int v) { constellations = v; };
        s.scale_line_bits = [this] { return scale; };
        s.set_scale_line_bits = [this](int v) { scale = v; };
        s.request_redraw = [this] { ++redraws; };
        return s;
    }
};

}  // namespace

TEST(toggle_labels, all_on_turns_off_and_any_off_turns_on) {
    struct row {
        int view;
        bool date;
        int stars, constellations, planets;
        bool expected_on;
    };
    // Stars 0x01 lacks the bit of value 2, so the labels go on and stars becomes 0x03. The scale
    // starts at 0 even in the rows that turn off, so it does not count as an off label.
    const row rows[] = {
        {1, true, 0x03, 0x03, 0x03, false},
        {1, false, 0x03, 0x03, 0x03, true},
        {1, true, 0x01, 0x03, 0x03, true},
        {1, true, 0x03, 0x03, 0x01, true},
        // The space view does not look at the constellations.
        {1, true, 0x03, 0x00, 0x03, false},
        // The surface view: off only when both names and lines are clear.
        {0, true, 0x03, 0x01, 0x03, false},
        {0, true, 0x03, 0x02, 0x03, false},
        {0, true, 0x03, 0x00, 0x03, true},
    };
    for (const row& r : rows) {
        fake_labels f;
        f.view = r.view;
        f.date = r.date;
        f.stars = r.stars;
        f.constellations = r.constellations;
        f.bodies[0] = r.planets;
        toggle_labels(f.switches());
        const bool on = r.expected_on;
        EXPECT_EQ(f.date, on);
        EXPECT_EQ((f.stars & 2) != 0, on);
        EXPECT_EQ(f.stars & 1, r.stars & 1);  // other bits kept
        for (int g = 0; g < 4; ++g) EXPECT_EQ((f.bodies[g] & 2) != 0, on);
        // The surface view writes both constellation bits at once and leaves the scale alone; the
        // space view sets the scale and leaves constellations and ecliptic alone.
        if (r.view == 0) {
            EXPECT_EQ(f.ecliptic, on);
            EXPECT_EQ(f.constellations, on ? 3 : 0);
            EXPECT_EQ(f.scale, 0);
        } else {
            EXPECT_FALSE(f.ecliptic);
            EXPECT_EQ(f.scale, on ? 1 : 0);
            EXPECT_EQ(f.constellations, r.constellations);
        }
        EXPECT_EQ(f.redraws, 1);
    }
}

TEST(key_commands, quit_question_in_both_languages) {
    std::string caption, text;
    quit_question(2, caption, text);
    EXPECT_EQ(caption, "Exit");
    EXPECT_EQ(text, "Are you sure you want to quit Celvan?");
    // The strings still hold the English text, so this call must replace it, not append.
    quit_question(0, caption, text);
    EXPECT_EQ(caption, "終了の確認");
    EXPECT_EQ(text, "Celvan を終了してよろしいですか？");
}
