#pragma once
// The settings that are the same on every machine of a show. Drawers read them without a lock;
// each is written whole by the replicated setters (core/replicated_settings.h), on a display
// machine by the receive loop through the same setters.
//
// Homes kept elsewhere: the language and the text size are config.ui_language and
// config.text_size (read by the frame and the fonts), the eye separation belongs to the screen
// geometry, the surface angles and field of view to the view camera, the body display flags to
// the view targets.
#include <array>
#include <atomic>

struct display_settings {
    // Byte settings.
    std::atomic<int> stereo_mode{0};           // 0 none, 1 grey anaglyph, 2 colour anaglyph
    std::atomic<int> step_panel_kind{0};       // 0 none, 1 time step, 2 eye separation
    std::atomic<int> presentation_program{0};  // 0..6
    std::atomic<int> current_target_id{4};     // row of target_table; 4 is the Earth
    std::atomic<int> eclipse_bits{1};
    std::atomic<int> star_display_bits{7};
    std::atomic<int> constellation_display_bits{0};
    std::atomic<int> galaxy_display_bits{31};
    std::atomic<int> star_mark_mode{0};       // 0 none, 1 multiple stars, 2 stars with planets
    std::atomic<int> atmosphere_mode{2};      // 0 none, 1 single, 2 multiple scattering
    std::atomic<int> magnification_index{0};  // row of size_magnification
    std::atomic<int> topography_index{0};     // relief exaggeration 0..4
    // -1 until a setter runs: [Landing] Mode is in force (landing_mode() reads it).
    std::atomic<int> landing_mode{-1};
    std::atomic<bool> oort_cloud_shown{true};
    std::atomic<bool> virgo_mark{false};
    std::atomic<int> milky_way_mode{1};  // 0 none, 1 normal, 2 bright, 3 infrared
    std::atomic<bool> equatorial_grid_shown{false}, ecliptic_shown{false},
        horizontal_grid_shown{false}, galactic_grid_shown{false};
    std::atomic<int> scale_line_bits{1};
    std::atomic<bool> ngc_shown{false}, headlight_on{false}, surface_pointer_shown{true};
    std::atomic<bool> date_shown{true}, realtime_mode{false};
    std::atomic<int> time_step{2};  // 0..9, 2 is 10 minutes
    std::atomic<int> chart_index{0};
    std::atomic<int> interaction_mode{0};  // 0 .. 6
    // Overlay flags (with the local fps_shown).
    std::atomic<bool> subtitles_shown{false}, title_shown{false}, version_info_shown{false},
        debug_info_shown{false}, view_info_shown{false}, key_help_shown{false},
        right_eye_only{false}, path_info_shown{false};
    std::atomic<bool> fps_shown{false};  // not replicated
    std::atomic<int> sequence_mode{0};
    std::atomic<int> title_page{0};  // 0..3
    // Float settings.
    std::atomic<float> l_ref{1.0f};  // star-brightness reference
    std::atomic<float> menu_ring_angle{0.0f}, menu_fade{0.0f}, title_fade{0.0f};
    std::atomic<float> global_fade{1.0f};
    // Int settings.
    std::atomic<int> sequence_interval{0}, sequence_countdown{0}, current_image_index{0};
    // Orbit camera (blob kind 0).
    std::atomic<float> orbit_camera_yaw{0.0f}, orbit_camera_pitch{0.0f},
        orbit_camera_distance{0.0f};
    // Trajectory switches of the five spacecraft (blob kind 1).
    std::array<std::atomic<bool>, 5> trajectory_shown{};
    // Set with every draw request: 1 while the view moves (drawers may use coarser detail).
    std::atomic<bool> moving_frame{false};
    // A display machine: 1 while a controller connection is open.
    std::atomic<bool> controller_connected{false};
};
extern display_settings settings;
// The initial values, as a display machine holds them before its first controller (tests).
void reset_display_settings();

constexpr int program_count = 7;
constexpr int spacecraft_count = 5;
constexpr int topography_index_count = 5;
constexpr int chart_count = 3;
constexpr int title_page_count = 4;
constexpr int language_count = 3;

// Relief exaggeration of topography index i (0..4); 1 outside the range.
constexpr float topography_factor(int i) {
    constexpr float factors[topography_index_count] = {1, 2, 5, 10, 20};
    return i >= 0 && i < topography_index_count ? factors[i] : 1.0f;
}
