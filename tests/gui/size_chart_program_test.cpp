// The size-comparison charts in the running program: each opened from the in-scene menu's
// "3D Chart" submenu with the X key, turned with P, closed with Z back into the menu, and the
// menu closed back to the view. Each step is read from captures of the view.
#include <gtest/gtest.h>

#include <cmath>

#include "program_harness.h"
#include "scene_capture.h"

namespace {

// Two captures in a row alike and accepted; the last still capture when that never happens.
// The wait is long enough for the sanitized build, whose frames come several times slower.
template <typename Test>
std::optional<picture> settled(Display* display, Window window, Test accept) {
    return capture_when(display, window, accept,
                        {.timeout = 30s, .interval = 300ms, .tolerance = 0});
}

// Lit runs along the row through the middle of the view (where the charts put their globes).
struct run {
    int x0 = 0, x1 = 0;
    colour peak{};
    std::array<double, 3> sum{};
    int width() const { return x1 - x0 + 1; }
    // Blue over red of the mean colour (the lit centre of a globe is white).
    double blue_over_red() const { return (sum[2] + 1) / (sum[0] + 1); }
};
std::vector<run> middle_runs(const picture& p) {
    std::vector<run> runs;
    const int y = p.height / 2;
    bool in = false;
    for (int x = 0; x < p.width; ++x) {
        const auto& c = p.at(x, y);
        const bool lit = c[0] + c[1] + c[2] > 120;
        if (lit && !in) runs.push_back({x, x, c});
        if (lit) {
            run& r = runs.back();
            r.x1 = x;
            for (int k = 0; k < 3; ++k) r.sum[k] += c[k];
            if (c[0] + c[1] + c[2] > r.peak[0] + r.peak[1] + r.peak[2]) r.peak = c;
        }
        in = lit;
    }
    return runs;
}

// The menu's cursor band ([Menu] HlColor1/2): an unbroken run of bright blue, longer than the
// rims of the blue star globes.
bool menu_shown(const picture& p) {
    for (int y = 0; y < p.height; ++y) {
        int n = 0;
        for (int x = 0; x < p.width; ++x) {
            const auto& c = p.at(x, y);
            n = c[2] > 140 && c[2] > c[0] + 60 && c[2] > c[1] + 30 ? n + 1 : 0;
            if (n >= 60) return true;
        }
    }
    return false;
}

// Middle of the globes' row (runs of a few pixels; stars are one or two); -1 without globes.
double row_middle(const picture& p) {
    int x0 = -1, x1 = -1;
    for (const run& r : middle_runs(p)) {
        if (r.width() < 4) continue;
        if (x0 < 0) x0 = r.x0;
        x1 = r.x1;
    }
    return x0 < 0 ? -1 : (x0 + x1) / 2.0;
}

bool planet_chart(const picture& p) {
    const std::vector<run> r = middle_runs(p);
    if (r.size() < 5) return false;
    int widest = 0;
    for (const run& x : r) widest = std::max(widest, x.width());
    return widest > p.width / 12 && !menu_shown(p);
}

// Five globes (stars on the row are a pixel or two wide), bluest first, reddest last.
bool star_chart(const picture& p) {
    std::vector<run> r;
    for (const run& x : middle_runs(p))
        if (x.width() >= 10) r.push_back(x);
    if (r.size() != 5 || menu_shown(p)) return false;
    for (std::size_t i = 1; i < r.size(); ++i)
        if (!(r[i].blue_over_red() < r[i - 1].blue_over_red())) return false;
    return r.front().blue_over_red() > 1.05 && r.back().blue_over_red() < 0.95;
}

bool tno_chart(const picture& p) {
    // Two rows of four: lit runs along the rows a little above and below the middle.
    int rows_with_globes = 0;
    for (const int dy : {-p.height / 8, p.height / 5}) {
        int runs = 0;
        bool in = false;
        const int y = p.height / 2 + dy;
        for (int x = 0; x < p.width; ++x) {
            const auto& c = p.at(x, y);
            const bool lit = c[0] + c[1] + c[2] > 120;
            runs += lit && !in;
            in = lit;
        }
        rows_with_globes += runs >= 3;
    }
    return rows_with_globes >= 1 && !menu_shown(p);
}

}  // namespace

using size_chart_program = program_fixture;

TEST_F(size_chart_program, each_chart_opens_from_the_menu_turns_and_closes) {
    {
        std::ofstream ini(root.path + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\nLanguage=English\n[Window]\nWinX=20\nWinY=20\nWinW="
               "480\nWinH=360\n"
            << data_directory_setting();
    }
    program p;
    start(p, root.path, "standalone.log");
    const Window view = drawn_view(p);
    ASSERT_NE(view, 0u) << p.output();
    const std::optional<picture> before =
        settled(x.display, view, [](const picture&) { return true; });
    ASSERT_TRUE(before.has_value());
    ASSERT_FALSE(planet_chart(*before));

    // X opens the Main Menu (cursor on "3D Chart"), X its submenu, X its first row: the planets.
    ASSERT_TRUE(send_keys(view, {"x", "x", "x"}));
    std::optional<picture> shot = settled(x.display, view, planet_chart);
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "chart_planets");
    ASSERT_TRUE(planet_chart(*shot)) << "no planet chart";

    // P turns the chart about the vertical.
    ASSERT_TRUE(send_keys(view, {"p"}, {.hold = 0.15}));
    const std::optional<picture> turned =
        settled(x.display, view, [&](const picture& q) { return q.pixels != shot->pixels; });
    ASSERT_TRUE(turned.has_value());
    keep_shot(*turned, "chart_planets_turned");
    // The chart turns about the eye: its row slides sideways.
    ASSERT_GT(row_middle(*turned), 0) << "the chart left the view";
    EXPECT_GT(std::abs(row_middle(*turned) - row_middle(*shot)), 8) << "the chart did not turn";
    // O turns it back (the menu turns with the same angle).
    ASSERT_TRUE(send_keys(view, {"o"}, {.hold = 0.15}));
    settled(x.display, view, planet_chart);

    // Z closes the chart back into the menu; D, X open the next chart.
    ASSERT_TRUE(send_keys(view, {"z"}));
    shot = settled(x.display, view, menu_shown);
    ASSERT_TRUE(shot && menu_shown(*shot)) << "closing the chart does not return to the menu";
    ASSERT_TRUE(send_keys(view, {"d", "x"}));
    shot = settled(x.display, view, tno_chart);
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "chart_tno");
    EXPECT_TRUE(tno_chart(*shot)) << "no trans-Neptunian chart";

    ASSERT_TRUE(send_keys(view, {"z"}));
    shot = settled(x.display, view, menu_shown);
    ASSERT_TRUE(send_keys(view, {"d", "x"}));
    shot = settled(x.display, view, star_chart);
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "chart_stars");
    EXPECT_TRUE(star_chart(*shot)) << "no star-colour chart";

    // Z back to the menu, Z and Z out of the menu: the view as before.
    ASSERT_TRUE(send_keys(view, {"z"}));
    shot = settled(x.display, view, menu_shown);
    ASSERT_TRUE(send_keys(view, {"z", "z"}));
    shot = settled(x.display, view, [](const picture& q) { return !menu_shown(q); });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "chart_closed");
    EXPECT_FALSE(menu_shown(*shot));
    EXPECT_FALSE(planet_chart(*shot) || star_chart(*shot));
    kill(p.pid, SIGTERM);
    p.wait_exit(exit_timeout);
}
