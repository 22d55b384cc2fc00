#pragma once
// The settings that are the same on every machine of a show. Drawers read them without a lock;
// each is written whole by the replicated setters (and by the receive loop on a display machine).
#include <atomic>

struct display_settings {
    // Byte settings.
    std::atomic<int> stereo_mode{0};  // 0 none, 1 grey anaglyph, 2 colour anaglyph
    std::atomic<int> step_panel_kind{0};
    std::atomic<int> presentation_program{0};
    std::atomic<int> eclipse_bits{1};
    std::atomic<int> star_display_bits{7};
    std::atomic<int> constellation_display_bits{0};
    std::atomic<int> galaxy_display_bits{31};
    std::atomic<int> star_mark_mode{0};
    std::atomic<int> atmosphere_mode{2};
    std::atomic<int> magnification_index{0};
    std::atomic<int> topography_index{0};
    std::atomic<int> landing_mode{0};
    std::atomic<bool> virgo_mark{false};
    std::atomic<int> milky_way_mode{1};
    std::atomic<bool> equatorial_grid_shown{false}, ecliptic_shown{false},
        horizontal_grid_shown{false}, galactic_grid_shown{false};
    std::atomic<int> scale_line_bits{1};
    std::atomic<bool> ngc_shown{false}, headlight_on{false}, surface_pointer_shown{true};
    std::atomic<bool> date_shown{true}, realtime_mode{false};
    std::atomic<int> time_step{2};
    std::atomic<int> chart_index{0};
    std::atomic<int> interaction_mode{0};  // 0 .. 6
    // Overlay flags (with the local fps_shown).
    std::atomic<bool> subtitles_shown{false}, title_shown{false}, version_info_shown{false},
        debug_info_shown{false}, view_info_shown{false}, key_help_shown{false},
        right_eye_only{false}, path_info_shown{false};
    std::atomic<bool> fps_shown{false};  // not replicated
    std::atomic<int> sequence_mode{0};
    std::atomic<int> title_page{0};
    // Float settings.
    std::atomic<float> menu_ring_angle{0.0f}, menu_fade{0.0f}, title_fade{0.0f};
    std::atomic<float> global_fade{1.0f};
    // Int settings.
    std::atomic<int> sequence_interval{0}, sequence_countdown{0}, current_image_index{0};
    // Orbit camera (blob kind 0).
    std::atomic<float> orbit_camera_yaw{0.0f}, orbit_camera_pitch{0.0f},
        orbit_camera_distance{0.0f};
    // A display machine: 1 while a controller connection is open.
    std::atomic<bool> controller_connected{false};
};
extern display_settings settings;
