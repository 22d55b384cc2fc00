// The stick figures kept between frames: the batch draws what stick_figure_strips gives, and
// follows every change of the lines, the catalogue and the camera.
#include "deep_sky/stick_figure_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "deep_sky/constellation_view.h"
#include "deep_sky/constellations.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "three_star_table.h"

namespace {

// Fixture holding a small catalogue, two constellations and one batch. The expected strips are
// worked out afresh by stick_figure_strips at each check, so a batch that keeps stale points fails
// against the current tables.
class stick_figure_batches : public three_star_table {
  public:
    void SetUp() override {
        three_star_table::SetUp();
        add(4, {5, 5, 5});
        // SetUp also runs again in mid-test: the resize drops a constellation that a change has
        // added, and the assignments below restore edited lines. The batch is left as it was.
        list.resize(2);
        list[0].stick_lines = {{1, 2, 3}, {3, 999, 1}};
        list[1].stick_lines = {{omega_centauri_stick_point, 2}, {4}};
    }
    // Constellation by constellation, strip by strip, the floats of stick_figure_strips.
    void expect_matches(const vec3d& camera, double radius, bool in_space) {
        ASSERT_EQ(batch.strips_end.size(), list.size());
        // Runs on across constellations, because strips_end holds running totals: the strips of
        // constellation c lie between the previous end and strips_end[c].
        std::size_t strip = 0;
        for (std::size_t c = 0; c < list.size(); ++c) {
            const auto want = stick_figure_strips(list[c].stick_lines, camera, radius, in_space);
            ASSERT_EQ(batch.strips_end[c] - strip, want.size()) << "constellation " << c;
            for (const std::vector<vec3d>& points : want) {
                ASSERT_EQ(batch.count[strip], static_cast<std::int32_t>(points.size()));
                for (std::size_t k = 0; k < points.size(); ++k) {
                    // first counts points, not floats: a strip whose first is 3 starts at xyz[9].
                    const float* p = &batch.xyz[3 * (batch.first[strip] + k)];
                    EXPECT_EQ(p[0], static_cast<float>(points[k].x));
                    EXPECT_EQ(p[1], static_cast<float>(points[k].y));
                    EXPECT_EQ(p[2], static_cast<float>(points[k].z));
                }
                ++strip;
            }
        }
    }
    std::vector<constellation_record> list;
    stick_figure_batch batch;
};

TEST_F(stick_figure_batches, hold_the_strips_on_the_surface_and_in_space) {
    // Set by hand, as this test runs no projection pass. The direction has length 4, so it can't
    // be mistaken for a unit vector.
    star_table[1].point_state = point_far;
    star_table[1].direction = {0, 4, 0};
    const struct {
        vec3d camera;
        double radius;
        bool in_space;
    } rows[] = {{{}, 1.001, false}, {{0, 0, 10}, 2.0, false}, {{1, 1, 1}, 25.0, true}};
    // One batch serves all the rows, so each later row must also replace what the row before it
    // left.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.radius);
        update_stick_figure_batch(batch, list, row.camera, row.radius, row.in_space);
        expect_matches(row.camera, row.radius, row.in_space);
    }
    // The missing star 999 is left out of its strip.
    EXPECT_EQ(batch.count[1], 2);
}

TEST_F(stick_figure_batches, follow_what_changes_after_a_frame) {
    const struct {
        const char* what;
        std::function<void(stick_figure_batches&)> change;
    } rows[] = {
        {"a star moves", [](stick_figure_batches&) { star_table[0].position = {0, -7, 0}; }},
        {"the lines are edited", [](auto& t) { t.list[0].stick_lines[0] = {2, 4}; }},
        {"a constellation is added", [](auto& t) { t.list.push_back(t.list[0]); }},
        {"a missing star turns up in place of another",
         [](stick_figure_batches&) {
             // Star 999 takes over index 3 from star 4, so the sizes of the table and the index
             // stay the same and only their contents tell of the change. The strip {3, 999, 1}
             // gains its middle point.
             hip_index.erase(4);
             hip_index[999] = 3;
             star_table[3].hip = 999;
         }},
        {"two stars change places in the table",
         [](stick_figure_batches&) {
             // Each star keeps its position under its own number; only the indices move, so table
             // indices kept from the first update would now fetch the wrong star.
             std::swap(star_table[0], star_table[1]);
             hip_index[1] = 1;
             hip_index[2] = 0;
         }},
        {"the catalogue is read again, larger",
         [](auto& t) {
             // Growing the table may move its storage, so pointers into it can't be kept between
             // updates.
             t.add(5, {1, 2, 3});
             star_table[0].position = {3, 3, 0};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        update_stick_figure_batch(batch, list, {}, 1.001, false);
        row.change(*this);
        // The arguments repeat those of the first update, so the batch has to notice the change
        // from the lines or the catalogue.
        update_stick_figure_batch(batch, list, {}, 1.001, false);
        expect_matches({}, 1.001, false);
        // And the camera moving on.
        update_stick_figure_batch(batch, list, {0.5, 0, 0}, 1.001, false);
        expect_matches({0.5, 0, 0}, 1.001, false);
    }
}

}  // namespace
