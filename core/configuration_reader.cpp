// read_configuration: every ini key with its default, its value for unparsable text and its
// clamp, in the order the keys are read.
#include <algorithm>
#include <cmath>

#include "core/configuration.h"

#include "foundation/avi_writer.h"
#include "foundation/gl_texture.h"
#include "foundation/outline_font.h"
#include "core/screen_geometry.h"
#include "foundation/text_encoding.h"

namespace {

// A missing key gives its default; text that is no number, or no finite number, gives the
// separate fallback (not always the default). Clamps come after this.
float read_float(const ini_file& ini, const char* section, const char* key, float default_value,
                 float unparsable) {
    // The two failures stay apart: with no TextSize in [Menu] the size is 0.7, while a TextSize
    // that is no number gives 0.
    const auto text = ini_value(ini, section, key);
    if (!text) return default_value;
    const auto value = parse_c_float(*text);
    // A NaN has to be stopped here, because the std::max and std::min clamps of the callers
    // compare false against it and would hand it on unchanged.
    if (!value || !std::isfinite(*value)) return unparsable;
    return *value;
}

// Keys that are divided by or span a view volume: zero and negatives count as unparsable.
float read_positive_float(const ini_file& ini, const char* section, const char* key,
                          float default_value, float unparsable) {
    // The result is positive only if both the default and the fallback are. ZoomLeverFriction
    // shows the difference: a missing key gives 10, while -3 or a text that is no number gives 8.
    const float value = read_float(ini, section, key, default_value, unparsable);
    return value > 0 ? value : unparsable;
}

// Only the value 1 turns the setting on; 2 or -1 leave it off, unlike read_switch_not_zero.
bool read_switch_is_one(const ini_file& ini, const char* section, const char* key,
                        int default_value) {
    return ini_int(ini, section, key, default_value) == 1;
}

// Every value except 0 turns the setting on, so 2 and -1 count as on here.
bool read_switch_not_zero(const ini_file& ini, const char* section, const char* key,
                          int default_value) {
    return ini_int(ini, section, key, default_value) != 0;
}

int read_clamped_int(const ini_file& ini, const char* section, const char* key, int default_value,
                     int minimum, int maximum) {
    // A value outside the range moves to the nearer limit instead of the default: TextureReduction
    // 50 becomes 16 and 0 becomes 1. std::clamp needs minimum to be no larger than maximum.
    return std::clamp(ini_int(ini, section, key, default_value), minimum, maximum);
}

// Indexes into tables of a fixed size: one outside the table keeps the default.
int read_index(const ini_file& ini, const char* section, const char* key, int default_value,
               int count) {
    // No clamping here, since the nearest valid index would pick an unrelated axis or button:
    // AXIS_X = 7 gives axis 0, its default, and not axis 3.
    const int value = ini_int(ini, section, key, default_value);
    return value >= 0 && value < count ? value : default_value;
}

rgb_color read_color(const ini_file& ini, const char* section, const char* key,
                     const char* default_text) {
    std::string text = ini_string(ini, section, key, default_text);
    // The default text must itself be a valid "#RRGGBB", because parse_color turns anything else
    // into black.
    if (!is_color_text(text)) text = default_text;
    return parse_color(text);
}

// File names and font faces: an empty text would name nothing, so it keeps the default.
std::string read_name(const ini_file& ini, const char* section, const char* key,
                      const char* default_text) {
    std::string text = ini_string(ini, section, key, default_text);
    return text.empty() ? std::string(default_text) : text;
}

int language_from(const std::string& text, const std::string& locale_name) {
    if (equals_ignoring_case(text, "Japanese")) return 1;
    if (equals_ignoring_case(text, "Japanese_Ruby")) return 0;
    if (equals_ignoring_case(text, "English")) return 2;
    // "Default" has no case of its own: it ends up here together with misspelt and unknown names,
    // and the locale then chooses between 1 and 2. Ruby (0) is reached only by naming it in the
    // ini file.
    return locale_is_japanese(locale_name) ? 1 : 2;
}

// Only the first letter is looked at, in either case, so "left" gives 'L' and "Right" gives 'R'.
// Everything else, empty text included, is the centre eye 'C'.
char eye_letter_from(const std::string& text) {
    if (text.empty()) return 'C';
    if (text[0] == 'l' || text[0] == 'L') return 'L';
    if (text[0] == 'r' || text[0] == 'R') return 'R';
    return 'C';
}

// Whole names are compared, so the order of "PNG" and "PNG6" does not matter. An unknown name
// falls back to AVI.
int capture_type_from(const std::string& text) {
    if (equals_ignoring_case(text, "TARGA")) return capture_targa;
    if (equals_ignoring_case(text, "TARGA6")) return capture_targa6;
    if (equals_ignoring_case(text, "PNG")) return capture_png;
    if (equals_ignoring_case(text, "PNG6")) return capture_png6;
    if (equals_ignoring_case(text, "CUBIC")) return capture_cubic;
    return capture_avi;
}

// The base name is a pattern for the eye letter only: "%c" takes the letter and "%%" a percent
// sign; any other '%' stays as it is, so that no text from the file acts as a format.
std::string format_base_file_name(const std::string& pattern, char eye) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The bounds test comes before the look at the next character, so a '%' at the very end is
        // copied as it stands. With eye 'L', "mv_%c_" becomes "mv_L_", and "%d" stays "%d".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'c') {
            out += eye;
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            // Skipping the second '%' keeps it from starting a new pair: "%%c" comes out as the
            // plain text "%c", without the eye letter.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// False means only that there was no stream to read. An empty file counts as read and returns true
// with nothing added to text. The stream is closed here, so callers can pass the result of an open
// call directly.
bool read_stream_text(std::FILE* file, std::string& text) {
    if (!file) return false;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return true;
}

void read_system_and_network(const ini_file& ini, const std::string& locale_name) {
    configuration& c = config;
    c.multiple_launch = read_switch_is_one(ini, "System", "MultipleLaunch", 0);
    c.full_screen_init = read_switch_is_one(ini, "System", "FullScreenInit", 0);
    c.ui_language = language_from(ini_string(ini, "System", "Language", "Default"), locale_name);
    c.pbuffer = read_switch_is_one(ini, "System", "PBuffer", 0);

    c.network_mode = read_switch_is_one(ini, "Network", "NetworkMode", 0);
    // Without network mode the controller key is not even looked up, so controller can be true
    // only while network_mode is.
    c.controller = c.network_mode && read_switch_is_one(ini, "Network", "Controler", 0);
    const int port = ini_int(ini, "Network", "Port", 50004);
    // A port out of range takes the default and is not moved to a limit: 70000 gives 50004, not
    // 65535.
    c.port = (port >= 1 && port <= 65535) ? port : 50004;
}

void read_screen_setup(const ini_file& ini) {
    configuration& c = config;
    c.screen_z = read_positive_float(ini, "Configuration", "ScreenZ", 217.3f, 217.3f);
    c.screen_w = read_positive_float(ini, "Configuration", "ScreenW", 180.0f, 180.0f);
    c.near_z = read_positive_float(ini, "Configuration", "NearZ", 30.0f, 30.0f);
    c.mid_z = read_positive_float(ini, "Configuration", "MidZ", 25000.0f, 25000.0f);
    c.far_z = read_positive_float(ini, "Configuration", "FarZ", 2e8f, 2e8f);
    // The two depth layers need NearZ < MidZ < FarZ; a set out of order takes all three defaults.
    if (!(c.near_z < c.mid_z && c.mid_z < c.far_z)) {
        // All three are replaced together, because a single default could still be out of order
        // with the other two. NearZ = 50000 alone, against MidZ 25000, brings back 30, 25000 and
        // 2e8.
        c.near_z = 30.0f;
        c.mid_z = 25000.0f;
        c.far_z = 2e8f;
    }
    // Computed after the order check so that it follows the FarZ really in use: 2e8 gives 1e8.
    c.sky_sphere_scale = c.far_z * 0.5f;
    // Needs screen_z from above. With both defaults the stored value is 400 + 217.3 = 617.3, so
    // code that wants the ObjZ of the file must subtract screen_z again.
    c.obj_z = read_float(ini, "Configuration", "ObjZ", 400.0f, 400.0f) + c.screen_z;
    c.view_angle = read_float(ini, "Configuration", "Angle", 0.0f, 0.0f);
    c.eye_offset = read_float(ini, "Configuration", "EyeOffset", 0.0f, 0.0f);
    // read_colors_and_movie puts this letter into the base file name later, so it has to be set by
    // then.
    c.eye_clr = eye_letter_from(ini_string(ini, "Configuration", "EyeCLR", "C"));
    c.screen_offset_x = read_float(ini, "Configuration", "ScreenOffsetX", 0.0f, 0.0f);
    c.title_width_ratio = read_float(ini, "Configuration", "TitleWidthRatio", 1.0f, 1.0f);
    c.fade_angle_factor = read_float(ini, "Configuration", "FadeAngleFactor", 1.0f, 1.0f);

    c.win_x = ini_int(ini, "Window", "WinX", 0);
    c.win_y = ini_int(ini, "Window", "WinY", 0);
    // The window keeps at least one pixel each way and the margins below cannot be negative. The
    // position is left unlimited, so negative WinX and WinY are accepted.
    c.win_w = std::max(ini_int(ini, "Window", "WinW", 768), 1);
    c.win_h = std::max(ini_int(ini, "Window", "WinH", 768), 1);
    c.mgn_w = std::max(ini_int(ini, "Window", "MgnW", 0), 0);
    c.mgn_h = std::max(ini_int(ini, "Window", "MgnH", 0), 0);
}

void read_directories(const ini_file& ini) {
    // The order must match data_directory_index, because the position of a key is the index given
    // to set_data_directory.
    static constexpr const char* keys[5] = {"Data", "Textures", "Media", "Spacecraft", "Title"};
    for (int i = 0; i < 5; ++i) {
        const std::string text = ini_string(ini, "Directory", keys[i], "");
        // A missing or empty key leaves the directory as it was. These directories are not part of
        // config, so the reset in apply_configuration does not touch them, and one set earlier
        // stays in force.
        if (!text.empty()) set_data_directory(i, text);
    }
}

void read_performance_and_input(const ini_file& ini) {
    configuration& c = config;
    c.real_time_mode = read_switch_not_zero(ini, "Mode", "RealTimeMode", 0);
    c.movie_mode = read_switch_not_zero(ini, "Movie", "Mode", 0);
    c.movie_fading_duration = read_float(ini, "Movie", "FadingDuration", 2.0f, 2.0f);
    c.speed = read_float(ini, "Performance", "Speed", 1.0f, 1.0f);
    c.galaxy_ray_num = read_clamped_int(ini, "Performance", "GalaxyRayNum", 6000, 500, 100000);
    // Keeps the step length within 1..1000: 0.2 becomes 1 and 5000 becomes 1000.
    c.galaxy_ray_step_length = std::min(
        std::max(read_float(ini, "Performance", "GalaxyRayStepLength", 40.0f, 40.0f), 1.0f),
        1000.0f);
    c.galaxy_star_num = read_clamped_int(ini, "Performance", "GalaxyStarNum", 2000, 0, 100000);
    c.texture_reduction = read_clamped_int(ini, "Performance", "TextureReduction", 1, 1, 16);
    c.distant_galaxy_thinning =
        read_clamped_int(ini, "Performance", "DistantGalaxyThinning", 0, 0, 10);
    c.date_pos_y = read_float(ini, "Date", "PosY", 0.0f, 0.0f);
    c.zoom_reverse = read_switch_not_zero(ini, "Mouse", "ZoomReverse", 0);

    // The position in this list is both the slot in joystick_axis and the default axis number, so
    // with no keys given each input is fed by the axis of its own number. The button list below
    // works the same way.
    static constexpr const char* axis_keys[4] = {"AXIS_X", "AXIS_Y", "AXIS_RZ", "AXIS_Z"};
    static constexpr const char* button_keys[16] = {
        "BTN_TRI", "BTN_CIR",   "BTN_CRS",   "BTN_SQR",    "BTN_L2", "BTN_R2",
        "BTN_L1",  "BTN_R1",    "BTN_START", "BTN_SELECT", "BTN_L3", "BTN_R3",
        "BTN_UP",  "BTN_RIGHT", "BTN_DOWN",  "BTN_LEFT"};
    // The controller has four axes (X, Y, Rz, Z) and up to 128 buttons.
    for (int i = 0; i < 4; ++i)
        c.joystick_axis[i] = read_index(ini, "Joystick", axis_keys[i], i, 4);
    // Each key is checked by itself; two inputs may name the same button.
    for (int i = 0; i < 16; ++i)
        c.joystick_button[i] = read_index(ini, "Joystick", button_keys[i], i, 128);
    c.joystick_power_index = read_float(ini, "Joystick", "PowerIndex", 1.0f, 1.0f);

    // The damped controls divide by their masses and frictions.
    c.trackball_mass = read_positive_float(ini, "Inertia", "TrackballMass", 2.0f, 1.0f);
    // The fallback for bad text differs from the default in several of these keys: a missing
    // TrackballFriction gives 1.5, while 0, a negative number or unreadable text gives 1.
    c.trackball_friction = read_positive_float(ini, "Inertia", "TrackballFriction", 1.5f, 1.0f);
    c.plnt_trackball_mass = read_positive_float(ini, "Inertia", "PlntTrackballMass", 2.0f, 1.0f);
    c.plnt_trackball_friction =
        read_positive_float(ini, "Inertia", "PlntTrackballFriction", 8.0f, 8.0f);
    c.zoom_lever_mass = read_positive_float(ini, "Inertia", "ZoomLeverMass", 2.0f, 1.0f);
    c.zoom_lever_friction = read_positive_float(ini, "Inertia", "ZoomLeverFriction", 10.0f, 8.0f);
}

void read_scene_look(const ini_file& ini) {
    configuration& c = config;
    c.ambient = read_float(ini, "Lighting", "Ambient", 0.1f, 0.1f);
    c.earth_specular = read_float(ini, "Earth", "Specular", 6.0f, 6.0f);
    c.earth_shininess = read_float(ini, "Earth", "Shininess", 60.0f, 60.0f);
    c.atmosphere_intensity = read_float(ini, "Earth", "AtmosphereIntensity", 6.0f, 6.0f);
    c.atmosphere_intensity_planetarium =
        read_float(ini, "Earth", "AtmosphereIntensityPlanetarium", 20.0f, 20.0f);
    c.city_lights = read_switch_is_one(ini, "Earth", "CityLights", 0);
    c.glare_size = read_float(ini, "Sun", "GlareSize", 5.0f, 5.0f);
    c.glare_color = read_color(ini, "Sun", "GlareColor", "#FFF2EE");
    c.image_pow_index = read_float(ini, "Star", "ImagePowIndex", 0.38f, 0.38f);

    c.landing_name_j = ini_string(ini, "Landing", "NameJ", "セルヴァン");
    c.landing_name_e = ini_string(ini, "Landing", "NameE", "Celvan");
    // Home and current place start from the same value, so the place can change later while the
    // home one is kept. No range is enforced on either angle.
    c.landing_longitude = c.home_longitude =
        read_float(ini, "Landing", "Lon", default_landing_longitude, default_landing_longitude);
    c.landing_latitude = c.home_latitude =
        read_float(ini, "Landing", "Lat", default_landing_latitude, default_landing_latitude);
    // Only "SurfaceView", in any case, selects mode 1; every other text means horizontal.
    c.landing_mode =
        equals_ignoring_case(ini_string(ini, "Landing", "Mode", "Horizontal"), "SurfaceView") ? 1
                                                                                              : 0;
    c.time_zone_dt = read_float(ini, "TimeZone", "DT", 9.0f, 9.0f);

    c.title_image_j = ini_string(ini, "Title", "TitleImageJ", "");
    // The switch is derived from the name, with no ini key of its own: an empty name means no
    // picture. That is why the title images are read without read_name, which would put a default
    // in place of an empty text.
    c.title_image_j_on = !c.title_image_j.empty();
    c.title_image_e = ini_string(ini, "Title", "TitleImageE", "");
    c.title_image_e_on = !c.title_image_e.empty();
    c.title_duration = read_float(ini, "Title", "TitleDuration", 0.6f, 0.6f);
    c.title_z_pos_ini = read_float(ini, "Title", "TitleZPosIni", 0.1f, 0.1f);

    c.credit_script_j = read_name(ini, "CreditRoll", "ScriptFileNameJ", "credit_roll_J.txt");
    c.credit_script_e = read_name(ini, "CreditRoll", "ScriptFileNameE", "credit_roll_E.txt");
    // Both the default and the fallback are the screen width, so read_screen_setup must have run.
    // With ScreenW = 240 and no Width, the credits are 240 wide.
    c.credit_width = read_float(ini, "CreditRoll", "Width", c.screen_w, c.screen_w);
    c.credit_dy = read_float(ini, "CreditRoll", "DY", 0.0f, 0.0f);
    c.credit_duration = read_float(ini, "CreditRoll", "Duration", 10.0f, 10.0f);
    c.credit_angle = read_float(ini, "CreditRoll", "Angle", 0.0f, 0.0f);

    c.face_name_sb = read_name(ini, "Font", "FaceNameSB", "Arial Black");
    c.face_name_mb = read_name(ini, "Font", "FaceNameMB", "ＭＳ ゴシック");
    // The limit is applied after the fallback, so Size = 0 or a negative size becomes 0.1, while
    // unreadable text gives 1.4.
    c.text_size = std::max(read_float(ini, "Font", "Size", 1.4f, 1.4f), 0.1f);
}

void read_menu_style(const ini_file& ini) {
    menu_style& m = config.menu;
    m.visible = read_switch_not_zero(ini, "Menu", "Visible", 1);
    m.system_menu = read_switch_not_zero(ini, "Menu", "SystemMenu", 1);
    m.pos_angle = read_float(ini, "Menu", "PosAngle", 0.0f, 0.0f);
    m.rotate_angle = read_float(ini, "Menu", "RotateAngle", 0.0f, 0.0f);
    // For most numbers of this section unreadable text gives 0 and not the default, so a typing
    // error in TextSize, BgAlpha or BdWidth sets that value to zero.
    m.text_size = read_float(ini, "Menu", "TextSize", 0.7f, 0.0f);
    m.text_color = read_color(ini, "Menu", "TextColor", "#A59FA5");
    m.select_color = read_color(ini, "Menu", "SelectColor", "#DEDED3");
    m.title_color = read_color(ini, "Menu", "TitleColor", "#EBBE47");
    m.corner_r = read_float(ini, "Menu", "CornerR", 0.5f, 0.0f);
    m.bg_color1 = read_color(ini, "Menu", "BgColor1", "#464E64");
    m.bg_color2 = read_color(ini, "Menu", "BgColor2", "#000000");
    m.bg_alpha = read_float(ini, "Menu", "BgAlpha", 0.95f, 0.0f);
    m.bd_color = read_color(ini, "Menu", "BdColor", "#3E4557");
    m.bd_width = read_float(ini, "Menu", "BdWidth", 1.0f, 0.0f);
    m.hl_color1 = read_color(ini, "Menu", "HlColor1", "#599AE5");
    m.hl_color2 = read_color(ini, "Menu", "HlColor2", "#2764D2");
    m.behind_alpha = read_float(ini, "Menu", "BehindAlpha", 0.4f, 0.0f);
    // Unreadable text gives 0 first and is then raised to 0.1; a missing key gives 3.
    m.fading_rate = std::max(read_float(ini, "Menu", "FadingRate", 3.0f, 0.0f), 0.1f);
    m.triangle_dy = read_float(ini, "Menu", "TriangleDy", 0.0f, 0.0f);
    // Here unreadable text keeps the default 0.2, and the lower limit only catches zero, negative
    // and tiny values.
    m.fading_duration = std::max(read_float(ini, "Menu", "FadingDuration", 0.2f, 0.2f), 0.0001f);
}

void read_colors_and_movie(const ini_file& ini) {
    configuration& c = config;
    read_color_settings(ini);
    // A missing size key takes its default, but unreadable text gives 0, as it does for the widths
    // and the alpha below.
    c.object_name_size = read_float(ini, "Color", "ObjectNameSize", 2.8f, 0.0f);
    c.special_object_name_size = read_float(ini, "Color", "SpecialObjectNameSize", 3.8f, 0.0f);
    c.satellite_name_size = read_float(ini, "Color", "SatelliteNameSize", 2.5f, 0.0f);
    c.dwarf_planet_name_size = read_float(ini, "Color", "DwarfPlanetNameSize", 2.6f, 0.0f);
    c.small_object_name_size = read_float(ini, "Color", "SmallObjectNameSize", 2.4f, 0.0f);
    c.location_name_size = read_float(ini, "Color", "LocationNameSize", 3.2f, 0.0f);
    c.constellation_name_size = read_float(ini, "Color", "ConstellationNameSize", 2.6f, 0.0f);
    c.scale_text_size = read_float(ini, "Color", "ScaleTextSize", 2.6f, 0.0f);
    c.scale_width = read_float(ini, "Color", "ScaleWidth", 1.1f, 0.0f);
    c.orbit_width = read_float(ini, "Color", "OrbitWidth", 1.2f, 0.0f);
    c.date_alpha = read_float(ini, "Color", "DateAlpha", 0.5f, 0.0f);
    c.date_size = read_float(ini, "Color", "DateSize", 0.9f, 0.0f);

    c.movie_enable = read_switch_not_zero(ini, "MakeMovie", "Enable", 0);
    c.capture_type = capture_type_from(ini_string(ini, "MakeMovie", "Type", "AVI"));
    c.movie_file_name = read_name(ini, "MakeMovie", "FileName", "movie.avi");
    // Only the success of the parse matters here and the codec value is dropped. config keeps the
    // name as text, and share_configuration parses it again for the movie writer.
    avi_codec codec = avi_codec::mjpeg;
    const std::string codec_name = ini_string(ini, "MakeMovie", "Codec", "mjpeg");
    c.movie_codec = parse_avi_codec(codec_name, codec) ? codec_name : "mjpeg";
    // The default pattern "mv_%c_" with eye 'C' gives "mv_C_", the same text a fresh configuration
    // holds.
    c.base_file_name =
        format_base_file_name(read_name(ini, "MakeMovie", "BaseFileName", "mv_%c_"), c.eye_clr);
}

}  // namespace

void apply_configuration(const ini_file& ini, const std::string& locale_name) {
    // Starting from a fresh object keeps values of an earlier read from surviving. The order below
    // matters: read_screen_setup sets the screen width used by read_scene_look and the eye letter
    // used by read_colors_and_movie.
    config = configuration{};
    read_system_and_network(ini, locale_name);
    read_screen_setup(ini);
    read_directories(ini);
    read_performance_and_input(ini);
    read_scene_look(ini);
    read_menu_style(ini);
    read_colors_and_movie(ini);
}

void read_configuration_from(const directory_spec& where, const std::string& computer_name,
                             const std::string& locale_name) {
    std::string bytes;
    // The common file is tried only when the machine's own file cannot be opened; the two are
    // never merged. An existing but empty "celvan_<computer>.ini" therefore still hides
    // "celvan.ini". With neither file the text stays empty and the defaults apply.
    if (!read_stream_text(
            open_data_file(where, machine_file_name("celvan_", computer_name, ".ini"), "rb"),
            bytes))
        read_stream_text(open_data_file(where, "celvan.ini", "rb"), bytes);
    // The bytes are converted before parsing, so the parser and the settings texts, such as the
    // Japanese landing name, work with UTF-8.
    apply_configuration(parse_ini_text(text_to_utf8(bytes)), locale_name);

    // The screen pose starts from [Configuration] Angle and EyeOffset; a screen file replaces it.
    set_view_angle(config.view_angle, config.eye_offset);
    std::FILE* screen =
        open_data_file(where, machine_file_name("camera_", computer_name, ".cfg"), "rb");
    if (!screen) screen = open_data_file(where, "camera.cfg", "rb");
    if (screen) {
        read_camera_config(screen);
        // read_camera_config leaves the stream open for its caller, whereas read_server_list below
        // closes its own.
        std::fclose(screen);
    }

    // Must come after apply_configuration, since it hands on the values just read.
    share_configuration();

    // Cleared on every read, so a machine that is no longer a controller does not keep an old
    // list.
    display_nodes.nodes.clear();
    if (config.controller) {
        std::FILE* servers = open_data_file(where, "servers.dat", "r");
        if (servers) {
            // Only a file that cannot be opened turns the controller off. One without usable pairs
            // leaves it on with an empty list.
            read_server_list(servers);
        } else {
            // A controller without its list of display machines runs as one of them.
            config.controller = false;
        }
    }
}

void share_configuration() {
    // These objects hold their own copies, so a later change in config or in the texture directory
    // needs another call to reach them.
    main_textures.set_directory(data_directory(data_dir_textures).directory);
    main_textures.set_reduction(config.texture_reduction);
    movie_writer.file_name = config.movie_file_name;
    // The result is not checked, because read_colors_and_movie has already tested the name with
    // the same parser and replaced an unknown one by "mjpeg".
    parse_avi_codec(config.movie_codec, movie_writer.preferred_codec);
    set_face_name(text_font.single_byte, config.face_name_sb);
    set_face_name(text_font.double_byte, config.face_name_mb);
    text_font.ui_language = config.ui_language;
}

void read_configuration(const std::string& computer_name, const std::string& locale_name) {
    // The empty directory_spec stands for the current directory.
    read_configuration_from(directory_spec{}, computer_name, locale_name);
}

void read_configuration(const std::string& computer_name) {
    read_configuration(computer_name, environment_locale_name());
}
