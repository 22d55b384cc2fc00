#pragma once
// The program-wide settings read once at start-up from the ini file; later changed only by the
// setters of the replicated settings.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/data_files.h"
#include "platform/ini_file.h"

struct rgb_color {
    float red = 0, green = 0, blue = 0;  // 0..1
    bool operator==(const rgb_color&) const = default;
};

// The in-scene menu's look ([Menu]).
struct menu_style {
    bool visible = true;
    bool system_menu = true;
    float pos_angle = 0.0f;     // degrees
    float rotate_angle = 0.0f;  // degrees
    float text_size = 0.7f;
    rgb_color text_color{165 / 255.0f, 159 / 255.0f, 165 / 255.0f};    // #A59FA5
    rgb_color select_color{222 / 255.0f, 222 / 255.0f, 211 / 255.0f};  // #DEDED3
    rgb_color title_color{235 / 255.0f, 190 / 255.0f, 71 / 255.0f};    // #EBBE47
    float corner_r = 0.5f;                                             // text rows
    rgb_color bg_color1{70 / 255.0f, 78 / 255.0f, 100 / 255.0f};       // #464E64
    rgb_color bg_color2{0, 0, 0};                                      // #000000
    float bg_alpha = 0.95f;
    rgb_color bd_color{62 / 255.0f, 69 / 255.0f, 87 / 255.0f};  // #3E4557
    float bd_width = 1.0f;
    rgb_color hl_color1{89 / 255.0f, 154 / 255.0f, 229 / 255.0f};  // #599AE5
    rgb_color hl_color2{39 / 255.0f, 100 / 255.0f, 210 / 255.0f};  // #2764D2
    float behind_alpha = 0.4f;
    float fading_rate = 3.0f;  // at least 0.1
    float triangle_dy = 0.0f;
    float fading_duration = 0.2f;  // seconds, at least 0.0001
    bool operator==(const menu_style&) const = default;
};

// Rows of the [Color] table; the drawers refer to a colour by its row.
enum color_row : int {
    color_name_object = 0,
    color_name_special_object,
    color_name_satellite,
    color_name_dwarf_planet,
    color_name_small_object,
    color_orbit_planet,
    color_orbit_satellite,
    color_orbit_dwarf_planet,
    color_orbit_small_object,
    color_constellation_name,
    color_constellation_line,
    color_constellation_boundary,
    color_scale,
    color_scale_text,
    color_scale_square,
    color_scale_square_text,
    color_location_name,
    color_date,
    color_date_real_time,
    color_oort,
    color_qso,
    color_row_count
};

// Values of capture_type ([MakeMovie] Type).
enum capture_kind : int {
    capture_avi = 0,
    capture_targa = 1,
    capture_png = 2,
    capture_targa6 = 3,
    capture_png6 = 4,
    capture_cubic = 5,
};

// The default landing site, where the ZEOR landmark stands (degrees, east positive).
inline constexpr float default_landing_longitude = 139.54f;
inline constexpr float default_landing_latitude = 35.67f;

struct configuration {
    // [System]
    bool multiple_launch = false;
    bool full_screen_init = false;
    int ui_language = 2;  // 0 Japanese with ruby, 1 Japanese, 2 English
    bool pbuffer = false;
    // [Network]
    bool network_mode = false;
    bool controller = false;  // controller only when network_mode is also on
    int port = 50004;
    // [Configuration]: screen geometry in screen-file units
    float screen_z = 217.3f;
    float screen_w = 180.0f;
    float near_z = 30.0f;
    float mid_z = 25000.0f;
    float far_z = 2e8f;
    float sky_sphere_scale = 1e8f;  // FarZ x 0.5
    float obj_z = 400.0f + 217.3f;  // stored as ObjZ + ScreenZ
    float view_angle = 0.0f;        // [Configuration] Angle, degrees
    float eye_offset = 0.0f;
    char eye_clr = 'C';  // 'L', 'R' or 'C'
    float screen_offset_x = 0.0f;
    float title_width_ratio = 1.0f;
    float fade_angle_factor = 1.0f;
    // [Window]: pixels
    int win_x = 0;
    int win_y = 0;
    int win_w = 768;
    int win_h = 768;
    int mgn_w = 0;
    int mgn_h = 0;
    // [Mode], [Movie]
    bool real_time_mode = false;
    bool movie_mode = false;  // movies through the windowless renderer
    float movie_fading_duration = 2.0f;
    // [Performance]
    float speed = 1.0f;
    int galaxy_ray_num = 6000;
    float galaxy_ray_step_length = 40.0f;
    int galaxy_star_num = 2000;
    int texture_reduction = 1;
    int distant_galaxy_thinning = 0;
    // [Date], [Mouse]
    float date_pos_y = 0.0f;
    bool zoom_reverse = false;
    // [Joystick]: the controller axis (0 X, 1 Y, 2 Rz, 3 Z) and button feeding each input
    int joystick_axis[4] = {0, 1, 2, 3};
    int joystick_button[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    float joystick_power_index = 1.0f;
    // [Inertia]: masses and frictions of the damped controls, always positive
    float trackball_mass = 2.0f;
    float trackball_friction = 1.5f;
    float plnt_trackball_mass = 2.0f;
    float plnt_trackball_friction = 8.0f;
    float zoom_lever_mass = 2.0f;
    float zoom_lever_friction = 10.0f;
    // [Lighting], [Earth], [Sun], [Star]
    float ambient = 0.1f;
    float earth_specular = 6.0f;
    float earth_shininess = 60.0f;
    float atmosphere_intensity = 6.0f;
    float atmosphere_intensity_planetarium = 20.0f;
    bool city_lights = false;
    float glare_size = 5.0f;
    rgb_color glare_color{1.0f, 242 / 255.0f, 238 / 255.0f};  // #FFF2EE
    float image_pow_index = 0.38f;
    // [Landing]: the current landing place starts at the home one
    std::string landing_name_j = "セルヴァン";
    std::string landing_name_e = "Celvan";
    float landing_longitude = default_landing_longitude;
    float landing_latitude = default_landing_latitude;
    float home_longitude = default_landing_longitude;
    float home_latitude = default_landing_latitude;
    int landing_mode = 0;  // 0 horizontal, 1 surface view
    // [TimeZone]: hours added to UT for the local time
    float time_zone_dt = 9.0f;
    // [Title]: picture file names as given; empty = no picture
    std::string title_image_j;
    std::string title_image_e;
    bool title_image_j_on = false;
    bool title_image_e_on = false;
    float title_duration = 0.6f;
    float title_z_pos_ini = 0.1f;
    // [CreditRoll]
    std::string credit_script_j = "credit_roll_J.txt";
    std::string credit_script_e = "credit_roll_E.txt";
    float credit_width = 180.0f;  // ScreenW unless given
    float credit_dy = 0.0f;
    float credit_duration = 10.0f;
    float credit_angle = 0.0f;
    // [Font]
    std::string face_name_sb = "Arial Black";
    std::string face_name_mb = "ＭＳ ゴシック";
    float text_size = 1.4f;  // above 0.1
    // [Menu]
    menu_style menu;
    // [Color]: the colour table and the label sizes
    rgb_color colors[color_row_count];
    float object_name_size = 2.8f;
    float special_object_name_size = 3.8f;
    float satellite_name_size = 2.5f;
    float dwarf_planet_name_size = 2.6f;
    float small_object_name_size = 2.4f;
    float location_name_size = 3.2f;
    float constellation_name_size = 2.6f;
    float scale_text_size = 2.6f;
    float scale_width = 1.1f;
    float orbit_width = 1.2f;
    float date_alpha = 0.5f;
    float date_size = 0.9f;
    // [MakeMovie]
    bool movie_enable = false;
    int capture_type = capture_avi;
    std::string movie_file_name = "movie.avi";
    std::string base_file_name = "mv_C_";  // "mv_%c_" with the EyeCLR letter
    std::string movie_codec = "mjpeg";      // stands in for the compressor dialog's choice

    configuration();
    bool operator==(const configuration&) const = default;
};

extern configuration config;

// One display machine of "servers.dat".
struct node_entry {
    std::string host;  // host name or dotted address, at most 259 characters
    int port = 0;      // 1..65535
    int socket = -1;   // -1 while not connected; owned by the network link
};

struct node_list {
    std::vector<node_entry> nodes;  // at most max_nodes
    static constexpr int max_nodes = 12;
    int count() const { return static_cast<int>(nodes.size()); }
};

extern node_list display_nodes;

// The five data directories, in this order.
enum data_directory_index : int {
    data_dir_data = 0,
    data_dir_textures = 1,
    data_dir_media = 2,
    data_dir_spacecraft = 3,
    data_dir_title = 4,
};

void init_data_directories();
directory_spec data_directory(int index);
// Nothing for an index outside 0..4.
void set_data_directory(int index, const std::string& text);

// The locale name from LC_ALL, LC_MESSAGES or LANG (the first that is set and not empty).
std::string environment_locale_name();
bool locale_is_japanese(const std::string& locale_name);

// Reads "celvan_<computer>.ini" (else "celvan.ini"), the screen file and, on a controller,
// "servers.dat", all from the current directory. The locale decides the language when
// [System] Language is "Default".
void read_configuration(const std::string& computer_name, const std::string& locale_name);
// The same with the locale of the environment.
void read_configuration(const std::string& computer_name);
// The same with the files looked up in another directory; for tests and tools.
void read_configuration_from(const directory_spec& where, const std::string& computer_name,
                             const std::string& locale_name);

// Sets every key from an ini file already read (no other file is read); the locale decides the
// language when [System] Language is "Default".
void apply_configuration(const ini_file& ini, const std::string& locale_name);

// "celvan_<computer>.ini" with a computer name that cannot leave the directory.
std::string machine_file_name(const std::string& prefix, const std::string& computer_name,
                              const std::string& suffix);

bool is_color_text(const std::string& text);
// All three 0 when is_color_text is false.
rgb_color parse_color(const std::string& text);
// Black for a row outside the table.
rgb_color color_setting(int row);
// The 21 [Color] colours; a text that is not a colour gives the key's default.
void read_color_settings(const ini_file& ini);

// Reads up to 12 "host port" pairs; closes the file; true.
bool read_server_list(std::FILE* file);

// Copies the values that foundation objects keep for themselves: the texture directory and
// reduction, the AVI file name and codec, the font faces and the language.
void share_configuration();

float menu_position_angle();
float menu_rotate_angle();
float navigation_speed();
