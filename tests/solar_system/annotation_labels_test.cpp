// Labels of the Sun, planets and satellites: registration, the drawn offset, switches, fades
// and the texts that are picked.
#include <cmath>
#include <string>

#include "annotation_fixture.h"
#include "foundation/math3d.h"
#include "solar_system/annotations.h"
#include "solar_system/body_shapes.h"
#include "solar_system/satellites.h"

namespace {

// Makes the labels in the order Sun, planets, satellites. The listing test depends on that order,
// because it looks for the first body of each kind at a fixed place in object_list.
class annotation_labels : public annotation_lists {
  protected:
    void SetUp() override {
        annotation_lists::SetUp();
        create_sun_label();
        create_planet_labels();
        create_satellite_labels();
    }
    // The label row that names ref.
    static int label_of(const object_ref& ref) {
        // Compares kind and index, not the third member of the reference, and returns the first
        // match. Two labels for one body would therefore hide the later one. The -1 for no match
        // can go straight to plan_label, which is expected to draw nothing for it.
        for (std::size_t i = 0; i < label_list.size(); ++i)
            if (label_list[i].ref.kind == ref.kind && label_list[i].ref.index == ref.index)
                return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

TEST_F(annotation_labels, every_body_is_listed_followed_by_its_label) {
    // Has to stop the test on failure: the loop steps by two and reads i + 1, which would run past
    // the end of a list of odd length.
    ASSERT_EQ(object_list.size(), 2u * (1 + planet_count + satellite_count));
    for (std::size_t i = 0; i < object_list.size(); i += 2) {
        const object_ref& body = object_list[i];
        const object_ref& label = object_list[i + 1];
        ASSERT_EQ(label.kind, object_label);
        ASSERT_TRUE(valid_label(label.index));
        EXPECT_EQ(label_list[static_cast<std::size_t>(label.index)].ref.kind, body.kind);
        EXPECT_EQ(label_list[static_cast<std::size_t>(label.index)].ref.index, body.index);
        // Only the Sun's label is pushed back in the depth order.
        EXPECT_FLOAT_EQ(label.depth_bias, body.kind == object_sun ? 0.1f : 0.0f);
    }
    EXPECT_EQ(object_list[0].kind, object_sun);
    EXPECT_EQ(object_list[2].kind, object_planet);
    // The Sun and its label take entries 0 and 1 and each planet takes two more, so the first
    // satellite comes at 2 + 2 * planet_count.
    EXPECT_EQ(object_list[2 + 2 * planet_count].kind, object_satellite);
}

TEST_F(annotation_labels, records_by_body) {
    // A default configuration equals the one SetUp assigned to config before the labels were made,
    // so its sizes are the expected ones.
    const configuration c;
    const struct {
        object_ref ref;
        const char* english;
        const char* japanese;
        int colour;
        float size;
        double offset_km;
    } rows[] = {
        {{object_sun, 0, 0},
         "Sun",
         "{太陽|たいよう}",
         color_name_special_object,
         c.special_object_name_size,
         1.4 * 696000},
        {{object_planet, 2, 0},
         "Earth",
         "{地球|ちきゅう}",
         color_name_object,
         c.object_name_size,
         1.4 * 6378.14},
        {{object_planet, 8, 0},
         "Pluto",
         "{冥王星|めいおうせい}",
         color_name_dwarf_planet,
         c.dwarf_planet_name_size,
         1.4 * 1153},
        {{object_satellite, 0, 0},
         satellite_name(0).english,
         satellite_name(0).japanese,
         color_name_satellite,
         c.satellite_name_size,
         1.4 * satellite_semi_axes(0, false).x},
        {{object_satellite, 44, 0},
         satellite_name(44).english,
         satellite_name(44).japanese,
         color_name_satellite,
         c.satellite_name_size,
         1.4 * satellite_semi_axes(44, false).x},
    };
    for (const auto& r : rows) {
        const int row = label_of(r.ref);
        // Stops here when the label is missing, since -1 cast to std::size_t would index far
        // outside label_list.
        ASSERT_GE(row, 0) << r.english;
        const label_record& l = label_list[static_cast<std::size_t>(row)];
        EXPECT_EQ(l.english, r.english);
        EXPECT_EQ(l.japanese, r.japanese);
        EXPECT_EQ(l.colour, r.colour) << r.english;
        EXPECT_FLOAT_EQ(l.alpha, 1);
        EXPECT_FLOAT_EQ(l.size, r.size) << r.english;
        // Dividing by km_pc() turns the stored offset into kilometres. The tolerance is relative:
        // for Earth 1.4 * 6378.14 is about 8929.4 km, so about 0.09 km is allowed.
        EXPECT_NEAR(l.offset / km_pc(), r.offset_km, r.offset_km * 1e-5) << r.english;
    }
}

// The stored offset carries the magnification of the time of creation and draw_label
// multiplies by the one in force again: with labels made at row 0, as at start-up, a planet's
// label stays 1.4 drawn radii out at every magnification.
TEST_F(annotation_labels, drawn_offset_takes_the_magnification_once_when_made_at_row_zero) {
    // Planets and the Sun's label answer to group 0 and satellites to group 1, so both need their
    // name bits on or plan_label would report nothing drawn.
    set_body_display_flags_value(0, 0x07);
    set_body_display_flags_value(1, 0x07);
    // Each seen from its parent (the Sun's label fades only with the view distance).
    const struct {
        object_ref ref;
        vec3d camera;
        double base_km;
        // The second subscript of size_magnification. Satellite 3 has -1 and keeps its true size
        // in every row, while satellite 0 grows with column 0 like the planet.
        int column;  // -1: no magnification
    } bodies[] = {
        {{object_planet, 4, 0}, {0, 0, 0}, 71492, 0},
        {{object_satellite, 0, 0}, planet_position(2), satellite_semi_axes(0, false).x, 0},
        {{object_satellite, 3, 0}, planet_position(4), satellite_semi_axes(3, false).x, -1},
        {{object_sun, 0, 0}, {0, 0, 1}, 696000, 1},
    };
    for (int m = 0; m < magnification_row_count; ++m) {
        // Changed only after SetUp has made the labels, so the stored offsets stay as they are and
        // just the factor applied in plan_label varies.
        current_magnification_row = m;
        for (const float f : {1.0f, 0.25f}) {
            for (const auto& b : bodies) {
                const double factor = b.column < 0 ? 1 : size_magnification[m][b.column];
                const label_plan plan = plan_label(view_from(b.camera, 1e-6), label_of(b.ref), f);
                ASSERT_TRUE(plan.drawn) << "kind " << b.ref.kind << " index " << b.ref.index;
                // The last argument of plan_label scales the offset linearly: for planet 4 at
                // factor 1, 1.4 * 71492 is 100088.8 km, and with f = 0.25 it becomes 25022.2 km.
                const double expected_km = 1.4 * b.base_km * factor * f;
                EXPECT_NEAR(plan.offset / km_pc(), expected_km, expected_km * 1e-5)
                    << "kind " << b.ref.kind << " index " << b.ref.index << " row " << m;
            }
        }
    }
    // A label made while a magnification is in force folds it in, so drawing it then doubles it.
    current_magnification_row = 2;
    // The old labels must go first, because label_of returns the first match and would find the
    // one made at row 0. object_list goes with them, as its label entries hold rows of label_list.
    label_list.clear();
    object_list.clear();
    create_planet_labels();
    const label_plan twice = plan_label(view_from({}, 1e-6), label_of({object_planet, 4, 0}), 1);
    ASSERT_TRUE(twice.drawn);
    // Row 2 magnifies planets by 1000. That factor is once in the stored offset and once in the
    // drawing, hence 1000 * 1000.
    EXPECT_NEAR(twice.offset / km_pc(), 1.4 * 71492 * 1000 * 1000, 1.4 * 71492 * 1e6 * 1e-5);
}

TEST_F(annotation_labels, switches_decide_whether_a_label_is_drawn) {
    const vec3d beside_jupiter = planet_position(4);
    const view_state v = view_from(beside_jupiter, 1e-4);
    const struct {
        const char* what;
        // In these rows 0x01 shows the bodies and 0x02 their names. A planet's label needs both,
        // the Sun's only 0x02. Adding 0x08 keeps just the selected satellites: 0x0b drops
        // satellite 8 and 0x03 brings it back.
        int group, flags;
        object_ref ref;
        bool drawn;
    } rows[] = {
        {"planet names on", 0, 0x03, {object_planet, 4, 0}, true},
        {"planet names off", 0, 0x01, {object_planet, 4, 0}, false},
        {"planets hidden", 0, 0x02, {object_planet, 4, 0}, false},
        {"Pluto follows group 3", 0, 0x03, {object_planet, 8, 0}, false},
        {"Sun needs the planets' name bit", 0, 0x02, {object_sun, 0, 0}, true},
        {"Sun without it", 0, 0x01, {object_sun, 0, 0}, false},
        {"major satellite, selected only", 1, 0x0b, {object_satellite, 3, 0}, true},
        {"minor satellite, selected only", 1, 0x0b, {object_satellite, 8, 0}, false},
        {"minor satellite, all shown", 1, 0x03, {object_satellite, 8, 0}, true},
    };
    for (const auto& r : rows) {
        // Clears every group so that no row inherits flags from the one before. The Pluto row
        // relies on this: group 0 is on, group 3 is off, and the label must stay away.
        for (int g = 0; g < body_flag_group_count; ++g) set_body_display_flags_value(g, 0);
        set_body_display_flags_value(r.group, r.flags);
        // Seen from beside Jupiter, its label and its satellites' labels are at full strength.
        EXPECT_EQ(plan_label(v, label_of(r.ref), 1).drawn, r.drawn) << r.what;
    }
}

TEST_F(annotation_labels, a_label_faded_below_five_percent_is_not_drawn) {
    set_body_display_flags_value(0, 0x03);
    const int sun = label_of({object_sun, 0, 0});
    // The Sun's label is at full strength below 30000, then follows 1 - L / 500000: 30000 gives
    // 0.94 and 474000 gives 0.052. At 476000 the result would be 0.048, under the 0.05 limit, so
    // nothing is drawn and the opacity in that row is not compared.
    const struct {
        double L;
        bool drawn;
        float opacity;
    } rows[] = {
        {29999, true, 1.0f}, {30000, true, 0.94f}, {474000, true, 0.052f},
        {476000, false, 0},  {500000, false, 0},
    };
    for (const auto& r : rows) {
        const label_plan plan = plan_label(view_from({0, 0, 0}, r.L), sun, 1);
        EXPECT_EQ(plan.drawn, r.drawn) << r.L;
        if (plan.drawn) {
            EXPECT_NEAR(plan.opacity, r.opacity, 1e-4) << r.L;
        }
    }
    // A planet seen from so far that its orbit is a speck.
    const vec3d far_out{0, 0, 1000};
    EXPECT_FALSE(plan_label(view_from(far_out, 1000), label_of({object_planet, 2, 0}), 1).drawn);
    // Rows on either side of the valid range, -1 and one past the end, must give a plan that is
    // not drawn.
    EXPECT_FALSE(plan_label(view_from({}, 1), -1, 1).drawn);
    EXPECT_FALSE(plan_label(view_from({}, 1), static_cast<int>(label_list.size()), 1).drawn);
}

TEST_F(annotation_labels, text_follows_the_view_language) {
    const int earth = label_of({object_planet, 2, 0});
    const vec3d beside_earth = planet_position(2);
    const label_plan english = plan_label(view_from(beside_earth, 1e-5, 2), earth, 1);
    const label_plan japanese = plan_label(view_from(beside_earth, 1e-5, 0), earth, 1);
    // Both plans must be drawn before their text pointers are followed below.
    ASSERT_TRUE(english.drawn && japanese.drawn);
    EXPECT_EQ(*english.text, "Earth");
    EXPECT_EQ(*japanese.text, "{地球|ちきゅう}");
    EXPECT_EQ(english.colour, color_name_object);
    EXPECT_FLOAT_EQ(english.text_scale, config.object_name_size);
    // Counted in characters, markup included: the culling radius grows with what is drawn.
    EXPECT_EQ(label_text_length(earth, true), 5);
    // Two kanji, four kana, two braces and the bar make 9. Counting UTF-8 bytes would give 21.
    EXPECT_EQ(label_text_length(earth, false), 9);
    EXPECT_EQ(label_text_length(-3, true), 0);
}

TEST(annotation_sun_label, the_sun_turns_into_the_solar_system_between_20_and_80_pc) {
    // The blend is even in the logarithm of L, not in L: 40 is twice 20 and half of 80, so both
    // texts get half of 0.8. At exactly 20 and 80 two parts still come back, one of them with
    // alpha 0; outside that range there is one.
    const struct {
        double L;
        int parts;
        float sun_alpha, system_alpha;
    } rows[] = {
        {10, 1, 0.8f, 0}, {20, 2, 0.8f, 0}, {40, 2, 0.4f, 0.4f}, {80, 2, 0, 0.8f}, {81, 1, 0, 0.8f},
    };
    for (const auto& r : rows) {
        sun_system_label_part p[2];
        const int n = sun_system_label_parts(r.L, 0.8f, p);
        ASSERT_EQ(n, r.parts) << r.L;
        float sun = 0, system = 0;
        // Adds up the alphas by the sun flag, so a part that is absent counts as 0 and the order
        // of the parts does not matter here.
        for (int i = 0; i < n; ++i) (p[i].sun ? sun : system) += p[i].alpha;
        EXPECT_NEAR(sun, r.sun_alpha, 1e-5) << r.L;
        EXPECT_NEAR(system, r.system_alpha, 1e-5) << r.L;
        // In the blend the Solar System's text sits 0.01 in front of the Sun's.
        if (n == 2) {
            EXPECT_FLOAT_EQ(p[1].z_shift - p[0].z_shift, 0.01f);
        }
    }
    EXPECT_EQ(sun_system_text(true, 2), "Sun");
    EXPECT_EQ(sun_system_text(false, 2), "Solar System");
    EXPECT_EQ(sun_system_text(false, 1), "{太陽系|たいようけい}");
}

TEST_F(annotation_lists, a_label_is_anchored_where_its_object_is) {
    const int earth = create_label("Earth", "", {object_planet, 2, 0}, 0, 1, 1, 0);
    const int of_label = create_label("x", "", {object_label, earth, 0}, 0, 1, 1, 0);
    // Names itself only because it is the third label in an empty list and so gets row 2. Another
    // create_label before it would break the loop this test needs.
    const int own = create_label("loop", "", {object_label, 2, 0}, 0, 1, 1, 0);
    const vec3d p = planet_position(2);
    // The second row is a label on a label: its position is found by following the reference to
    // the Earth label and from there to the planet.
    for (const int row : {earth, of_label}) {
        const vec3d q = object_position({object_label, row, 0});
        EXPECT_DOUBLE_EQ(q.x, p.x);
        EXPECT_DOUBLE_EQ(q.z, p.z);
    }
    // A label that names itself has no anchor; it must not recurse forever.
    const vec3d none = label_position(own);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(label_position(99).x, 0);
}

TEST_F(annotation_lists, a_label_culls_with_its_text_extent) {
    config.screen_z = 100;
    config.screen_w = 180;
    const int row = create_label("Earth", "{地球|ちきゅう}", {object_planet, 2, 0}, 0, 1, 2, 0);
    object_list.push_back({object_label, row, 0});
    const vec3d camera = add_vec3d(planet_position(2), {0, 0, 3});
    // scene_cull_sphere takes no camera, so the global one must stand at the same place as the
    // camera passed to label_cull_radius_of for both radii to agree.
    current_camera.position = camera;
    config.ui_language = 2;
    // Distance 3 times size 2 over screen_z 100 is 0.06 per character. The 180 / 180 is screen_w
    // over 180, made 1 here. Five characters give 0.3, and the nine of the Japanese text give
    // 0.54.
    EXPECT_NEAR(label_cull_radius_of(row, camera), 3 * 2 / 100.0 * 180 / 180 * 5, 1e-9);
    config.ui_language = 0;
    EXPECT_NEAR(label_cull_radius_of(row, camera), 3 * 2 / 100.0 * 9, 1e-9);
    const cull_sphere s = scene_cull_sphere({object_label, row, 0});
    EXPECT_NEAR(s.radius, 3 * 2 / 100.0 * 9, 1e-9);
    EXPECT_DOUBLE_EQ(s.position.x, planet_position(2).x);
}

TEST_F(annotation_lists, the_asteroid_belt_marker_and_its_label) {
    const int m = create_asteroid_belt_marker();
    const object_ref belt{object_marker, m, 0};
    EXPECT_NEAR(marker_position(m).x, 2.5 * au_pc(), 1e-12);
    EXPECT_NEAR(object_position(belt).x, 2.5 * au_pc(), 1e-12);
    // Minor planets shown with names.
    set_body_display_flags_value(2, 0x03);
    EXPECT_TRUE(label_visible(belt));
    // The name bit alone does not show the label. The flags stay like this for the fades below,
    // which still reach 1, so marker_label_alpha does not depend on the switches.
    set_body_display_flags_value(2, 0x02);
    EXPECT_FALSE(label_visible(belt));
    const double au = au_pc();
    // The camera stays 1 au from the origin and only L changes. The alpha rises linearly from 0 at
    // 2.3 au to 1 at 11.5 au: at 6.9 au it is 4.6 / 9.2 = 0.5.
    const struct {
        double L;
        float alpha;
    } rows[] = {{2.0 * au, 0}, {2.3 * au, 0}, {6.9 * au, 0.5f}, {11.5 * au, 1}, {20 * au, 1}};
    for (const auto& r : rows)
        EXPECT_NEAR(marker_label_alpha(m, view_from({0, 0, 1 * au}, r.L)), r.alpha, 1e-4) << r.L;
    // Far out the belt looks small and its label fades with the cube of its size.
    EXPECT_LT(marker_label_alpha(m, view_from({0, 0, 1000 * au}, 1000 * au)), 0.001f);
    // A row past the marker just made gives 0.
    EXPECT_EQ(marker_label_alpha(m + 1, view_from({}, 20 * au)), 0);
}

TEST_F(annotation_lists, the_oort_cloud_is_listed_with_its_label) {
    build_oort_cloud();
    create_oort_cloud_label();
    ASSERT_EQ(object_list.size(), 2u);
    EXPECT_EQ(object_list[0].kind, object_oort_cloud);
    EXPECT_FLOAT_EQ(object_list[0].depth_bias, -0.1f);
    // Checked before the index is used, because it is a row of label_list only if the entry is a
    // label.
    ASSERT_EQ(object_list[1].kind, object_label);
    const label_record& l = label_list[static_cast<std::size_t>(object_list[1].index)];
    EXPECT_EQ(l.english, "Oort Cloud");
    EXPECT_EQ(l.japanese, "オールトの{雲|くも}");
    // The label sits 1.1 times 20000 au out, which is 22000 au.
    EXPECT_NEAR(l.offset, 1.1 * 20000 * au_pc(), 1.1 * 20000 * au_pc() * 1e-6);
    set_body_display_flags_value(0, 0x03);
    EXPECT_TRUE(label_visible(l.ref));
    // The group 0 flags stay on, so this switch alone must be enough to hide the label.
    oort_cloud_shown = false;
    EXPECT_FALSE(label_visible(l.ref));
}
