/*
 * Gives annotation tests empty global lists at a known date and puts those lists back afterwards.
 * SetUp lets the parent fixture run first, copies the lists and two settings into members, and
 * only then clears them; TearDown writes the copies back before the parent's own TearDown. The
 * configuration and the display flags have no copy: both ends reset them to defaults, so a test
 * may change them freely.
 */
#pragma once
// Empty object, label, marker and orbit lists, default display switches and a solar system at
// a fixed date; everything is put back afterwards.
#include <gtest/gtest.h>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "solar_fixture.h"
#include "solar_system/labels.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/scene_objects.h"

class annotation_lists : public fresh_solar_system {
  protected:
    static constexpr double test_jd = 2451545.0;  // J2000.0

    void SetUp() override {
        fresh_solar_system::SetUp();
        saved_objects = object_list;
        saved_labels = label_list;
        saved_markers = marker_list;
        saved_lines = orbit_line_list;
        saved_scale_bits = settings.scale_line_bits.load();
        saved_view_mode = view_mode;
        // With the lists empty, the rows a test creates start at 0, and some tests use such rows
        // as literal indexes.
        object_list.clear();
        label_list.clear();
        marker_list.clear();
        orbit_line_list.clear();
        config = configuration();
        set_body_display_defaults(false);
        settings.scale_line_bits = 1;
        view_mode = space_view;
        oort_cloud_shown = true;
        run_update(test_jd, true, true);
        simulation_time.current_jd = test_jd;
    }
    void TearDown() override {
        object_list = saved_objects;
        label_list = saved_labels;
        marker_list = saved_markers;
        orbit_line_list = saved_lines;
        settings.scale_line_bits = saved_scale_bits;
        view_mode = saved_view_mode;
        config = configuration();
        set_body_display_defaults(false);
        fresh_solar_system::TearDown();
    }

    // A view from camera at view distance L, English, text size 1.
    static view_state view_from(const vec3d& camera, double L, int language = 2) {
        // L is not derived from the camera position, so a test can leave the camera at the origin
        // and still ask for a view distance of 474000.
        view_state v;
        v.effective_camera.position = camera;
        v.current_camera.position = camera;
        v.view_distance = L;
        v.language = language;
        v.text_size = 1;
        v.camera_scale = 1;
        return v;
    }

    std::vector<object_ref> saved_objects;
    std::vector<label_record> saved_labels;
    std::vector<marker_object> saved_markers;
    std::vector<orbit_line> saved_lines;
    int saved_scale_bits = 1;
    int saved_view_mode = space_view;
};
