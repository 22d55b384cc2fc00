/*
 * Plays both machines in one process by switching the global state between controller and display
 * roles. The recording senders append each outgoing message to one shared list, the delivery
 * function hands such a message to the functions that apply it, and the snapshot turns the global
 * state into named numbers. The fixture joins them: a change runs as controller, its messages are
 * copied, the state is reset as a display machine, the copies are delivered in order and the two
 * snapshots are compared. Since all of this works on globals, the scene lock is held for the whole
 * test.
 */
#pragma once
// A controller whose messages are recorded instead of sent, a display machine that is handed
// them as its receive loop would, and a snapshot of everything the settings and commands change.
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "app/control_commands.h"
#include "app/control_tick.h"
#include "core/display_settings.h"
#include "app/network_link.h"
#include "core/node_messages.h"
#include "app/replicated_settings.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/outline_font.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

// One message as the controller's sender was asked to send it.
struct recorded_message {
    // Selects the branch in deliver(): 1 command, 2 byte, 3 body flags, 4 int, 5 float, 6 double,
    // 7 target point, 9 blob, 10 camera, 11 surface angles. Type 8 is recorded by no sender here
    // and falls to the default branch.
    int type = 0;
    int id = 0;                  // command code, setting id, group or blob kind
    // Floats are widened to double without rounding, so an expected value must start as a float
    // too: double(0.6f) matches, 0.6 does not.
    std::vector<double> values;  // the numbers of the payload
    std::vector<std::uint8_t> bytes;
    // Compares all four members exactly; a message holding a NaN is therefore unequal even to
    // itself.
    bool operator==(const recorded_message&) const = default;
};

// Inline, so all test sources that include this header share one list. become() empties it.
inline std::vector<recorded_message> recorded;

inline outgoing_messages recording_senders() {
    outgoing_messages m{};
    m.command = [](int code) {
        recorded.push_back({1, code, {}, {}});
        return true;
    };
    m.byte_setting = [](int id, int value) {
        recorded.push_back({2, id, {double(value)}, {}});
        return true;
    };
    m.body_display_flags = [](int group, int flags) {
        recorded.push_back({3, group, {double(flags)}, {}});
        return true;
    };
    m.int_setting = [](int id, std::int32_t value) {
        recorded.push_back({4, id, {double(value)}, {}});
        return true;
    };
    m.float_setting = [](int id, float value) {
        recorded.push_back({5, id, {double(value)}, {}});
        return true;
    };
    m.double_setting = [](int id, double value) {
        recorded.push_back({6, id, {value}, {}});
        return true;
    };
    m.target_point = [](float x, float y, float z) {
        recorded.push_back({7, 0, {x, y, z}, {}});
        return true;
    };
    // The bytes are copied because the pointer belongs to the caller and need not outlive the
    // call.
    m.blob = [](int kind, const std::uint8_t* data, std::size_t length) {
        recorded.push_back({9, kind, {}, std::vector<std::uint8_t>(data, data + length)});
        return true;
    };
    // The order w, x, y, z is the one deliver() uses to rebuild the quaternion.
    m.camera_record = [](const quatd& q) {
        recorded.push_back({10, 0, {q.w, q.x, q.y, q.z}, {}});
        return true;
    };
    m.surface_view_angles = [](float azimuth, float altitude) {
        recorded.push_back({11, 0, {azimuth, altitude}, {}});
        return true;
    };
    return m;
}

// What a display machine's receive loop does with each decoded message.
inline void deliver(const recorded_message& m) {
    // How many numbers each message type carries; a shorter one is dropped, as on the wire.
    static constexpr std::size_t numbers[] = {0, 0, 1, 1, 1, 1, 1, 3, 0, 0, 4, 2};
    // The range test must come before the table lookup, which would otherwise read outside its 12
    // entries. A type 7 message with two numbers is dropped here; a blob needs none, so a short
    // one still reaches apply_blob().
    if (m.type < 0 || m.type > 11 || m.values.size() < numbers[m.type]) return;
    std::array<double, 4> v{};
    // Copies at most four numbers and leaves the rest zero, so the branches below can index v
    // whatever the length of the payload.
    std::copy_n(m.values.begin(), std::min(v.size(), m.values.size()), v.begin());
    switch (m.type) {
        case 1:
            return run_remote_command(m.id);
        case 2:
            return apply_remote_setting(m.id, static_cast<int>(v[0]));
        case 3:
            return set_body_display_flags(m.id, static_cast<int>(v[0]));
        case 4:
            return apply_int_setting(m.id, static_cast<std::int32_t>(v[0]));
        case 5:
            return apply_float_setting(m.id, static_cast<float>(v[0]));
        case 6:
            return apply_double_setting(m.id, v[0]);
        case 7:
            return set_free_target_point(v[0], v[1], v[2]);
        case 9:
            return apply_blob(m.id, m.bytes.data(), m.bytes.size());
        case 10:
            set_camera_orientation({v[0], v[1], v[2], v[3]});
            // Runs after the new orientation is stored, so anything the anchor takes from the
            // camera is current.
            update_view_anchor();
            return;
        case 11:
            surface_azimuth = static_cast<float>(v[0]);
            surface_altitude = static_cast<float>(v[1]);
            return;
        default:
            return;
    }
}

// Everything the setters and commands change, by name, so that a difference names itself.
struct named_value {
    std::string name;
    double value;
    // Exact, unlike the tolerance in replicate(): a test that expects no change at all compares
    // whole snapshots with this.
    bool operator==(const named_value&) const = default;
};
// GoogleTest prints through this operator when a comparison of snapshots fails.
inline std::ostream& operator<<(std::ostream& out, const named_value& v) {
    return out << v.name << "=" << v.value;
}

// The entries come in a fixed order, which lets replicate() pair two snapshots by index. A setting
// that is not listed here is not compared by any test that relies on snapshots, so a new one needs
// its own entry.
inline std::vector<named_value> snapshot() {
    const display_settings& s = settings;
    std::vector<named_value> v = {
        {"stereo_mode", double(s.stereo_mode)},
        {"step_panel_kind", double(s.step_panel_kind)},
        {"presentation_program", double(s.presentation_program)},
        {"current_target_id", double(s.current_target_id)},
        {"eclipse_bits", double(s.eclipse_bits)},
        {"star_display_bits", double(s.star_display_bits)},
        {"constellation_display_bits", double(s.constellation_display_bits)},
        {"galaxy_display_bits", double(s.galaxy_display_bits)},
        {"star_mark_mode", double(s.star_mark_mode)},
        {"atmosphere_mode", double(s.atmosphere_mode)},
        {"magnification_index", double(s.magnification_index)},
        {"topography_index", double(s.topography_index)},
        {"landing_mode", double(s.landing_mode)},
        {"oort_cloud_shown", double(s.oort_cloud_shown)},
        {"virgo_mark", double(s.virgo_mark)},
        {"milky_way_mode", double(s.milky_way_mode)},
        {"equatorial_grid_shown", double(s.equatorial_grid_shown)},
        {"ecliptic_shown", double(s.ecliptic_shown)},
        {"horizontal_grid_shown", double(s.horizontal_grid_shown)},
        {"galactic_grid_shown", double(s.galactic_grid_shown)},
        {"scale_line_bits", double(s.scale_line_bits)},
        {"ngc_shown", double(s.ngc_shown)},
        {"headlight_on", double(s.headlight_on)},
        {"surface_pointer_shown", double(s.surface_pointer_shown)},
        {"date_shown", double(s.date_shown)},
        {"realtime_mode", double(s.realtime_mode)},
        {"time_step", double(s.time_step)},
        {"chart_index", double(s.chart_index)},
        {"interaction_mode", double(s.interaction_mode)},
        {"subtitles_shown", double(s.subtitles_shown)},
        {"title_shown", double(s.title_shown)},
        {"version_info_shown", double(s.version_info_shown)},
        {"debug_info_shown", double(s.debug_info_shown)},
        {"view_info_shown", double(s.view_info_shown)},
        {"key_help_shown", double(s.key_help_shown)},
        {"right_eye_only", double(s.right_eye_only)},
        {"path_info_shown", double(s.path_info_shown)},
        {"sequence_mode", double(s.sequence_mode)},
        {"title_page", double(s.title_page)},
        {"l_ref", double(s.l_ref)},
        {"menu_ring_angle", double(s.menu_ring_angle)},
        {"menu_fade", double(s.menu_fade)},
        {"title_fade", double(s.title_fade)},
        {"global_fade", double(s.global_fade)},
        {"sequence_interval", double(s.sequence_interval)},
        {"sequence_countdown", double(s.sequence_countdown)},
        {"current_image_index", double(s.current_image_index)},
        {"orbit_camera_yaw", double(s.orbit_camera_yaw)},
        {"orbit_camera_pitch", double(s.orbit_camera_pitch)},
        {"orbit_camera_distance", double(s.orbit_camera_distance)},
        {"ui_language", double(config.ui_language)},
        {"text_size", double(config.text_size)},
        {"landing_longitude", double(config.landing_longitude)},
        {"landing_latitude", double(config.landing_latitude)},
        {"view_mode", double(view_mode)},
        {"surface_azimuth", double(surface_azimuth)},
        {"surface_altitude", double(surface_altitude)},
        {"surface_field_of_view", double(surface_field_of_view)},
        {"view_distance", view_distance()},
        {"eye_separation", double(eye_separation())},
        {"pending_jd", simulation_time.pending_jd.load()},
        {"pending", double(simulation_time.pending.load())},
    };
    for (int i = 0; i < 5; ++i)
        v.push_back({"trajectory_" + std::to_string(i), double(s.trajectory_shown[i].load())});
    for (int g = 0; g < body_flag_group_count; ++g)
        v.push_back({"body_flags_" + std::to_string(g), double(body_display_flags_value(g))});
    // Quaternions are compared component by component, so q and -q count as different although
    // they are the same rotation.
    const quatd c = camera_orientation(current_camera);
    const quatd b = base_orientation();
    const vec3d t = target_position();
    // Only the first entry spells out std::pair: the element type is deduced from it and the other
    // braces are converted to that type.
    for (auto [name, x] : {std::pair{"camera_w", c.w},
                           {"camera_x", c.x},
                           {"camera_y", c.y},
                           {"camera_z", c.z},
                           {"base_w", b.w},
                           {"base_x", b.x},
                           {"base_y", b.y},
                           {"base_z", b.z},
                           {"target_x", t.x},
                           {"target_y", t.y},
                           {"target_z", t.z}})
        v.push_back({name, x});
    return v;
}

constexpr double test_start_jd = 2451545.0;  // J2000

// A machine in its start-up state, as controller or display machine, with the scene held as
// the receive loop and the tick hold it.
class machine_fixture : public ::testing::Test {
  protected:
    // Created unlocked and taken in SetUp(). std::mutex is not recursive, so a test body must not
    // lock scene_lock again on the same thread.
    std::unique_lock<std::mutex> hold{scene_lock, std::defer_lock};

    void SetUp() override {
        hold.lock();
        // Tests begin as a controller; one that needs a display machine calls become(false)
        // itself.
        become(true);
    }
    void TearDown() override {
        // Resets the shared state first, while the lock is still held. The lines after it undo
        // what become() leaves behind: network mode switched on and the recording senders
        // installed.
        become(false);
        config = configuration();
        config.network_mode = false;
        outgoing = network_senders();
        close_main_window = saved_close;
        hold.unlock();
    }

    // Fresh state; a controller records what it sends.
    void become(bool controller) {
        // Both roles go through the same reset and differ only in config.controller, so a
        // difference between later snapshots comes from the change or its delivery.
        reset_display_settings();
        config = configuration();
        config.network_mode = true;
        config.controller = controller;
        // The font holds its own language value, which has to follow the configuration just reset.
        text_font.ui_language = config.ui_language;
        reset_screen_geometry();
        // The first base orientation restored is remembered for later calls; without this, one
        // from an earlier run would win over the test's own.
        forget_start_orientation();
        set_base_orientation(quatd{});
        view_mode = space_view;
        surface_azimuth = 180.0f;
        surface_altitude = 22.5f;
        surface_field_of_view = 45.0f;
        set_camera_orientation(quatd{});
        set_body_display_defaults(false);
        simulation_time.pending.store(false);
        simulation_time.pending_jd.store(0);
        simulation_time.current_jd.store(test_start_jd);
        // Positions are computed for the start date before the target is chosen and its position
        // updated. The view distance follows the target because a planet as target imposes a lower
        // limit.
        update_time(test_start_jd, true, true);
        set_current_target_id(target_earth);
        update_target_position();
        set_view_distance(0.001);
        control.moving = false;
        control.menu_fade_speed = 0;
        node_draw_request.store(false);
        start_signal.store(false);
        // Cleared after the setters above, because on a repeated call the recorder is already
        // installed and would keep whatever they send.
        recorded.clear();
        outgoing = recording_senders();
    }

    // Runs `change` on a controller, then hands what it sent to a fresh display machine: both
    // must end in the same state. Returns what was sent.
    std::vector<recorded_message> replicate(const std::function<void()>& change) {
        become(true);
        change();
        const std::vector<named_value> on_controller = snapshot();
        // A copy, since become(false) empties the list. The controller's snapshot is taken before
        // that call for the same reason: it overwrites the state.
        const std::vector<recorded_message> sent = recorded;
        become(false);
        for (const recorded_message& m : sent) deliver(m);
        // Applying a received message must not send it on again.
        EXPECT_TRUE(recorded.empty()) << "a display machine sent";
        const std::vector<named_value> on_display = snapshot();
        // The tolerance grows with the value: about 1.5e-6 for 0.5, but about 2.45 for a Julian
        // date of 2451600.25. Tests that need an exact number check the recorded message.
        for (std::size_t i = 0; i < on_controller.size(); ++i)
            EXPECT_NEAR(on_display[i].value, on_controller[i].value,
                        1e-6 * (1 + std::fabs(on_controller[i].value)))
                << on_controller[i].name;
        return sent;
    }

    // Looks for an exact match anywhere in the list; it tells nothing about order or repeats, for
    // which tests index the list.
    static bool contains(const std::vector<recorded_message>& sent, const recorded_message& m) {
        for (const recorded_message& s : sent)
            if (s == m) return true;
        return false;
    }

  private:
    // Read when the fixture is constructed, before SetUp(), so TearDown() can put it back after a
    // test replaces it.
    void (*saved_close)() = close_main_window;
};
