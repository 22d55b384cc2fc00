// Every ini key: a missing value, a good one, an unparsable one and an out-of-range one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/configuration.h"

namespace {

// Applies the ini text to the shared config object and returns a reference to that same object, so
// the next call overwrites what an earlier reference shows. Read the field before calling again,
// or copy the whole configuration as the example_ini test does. The directories are set up first
// on each call, and the locale is passed in explicitly so that the language does not depend on the
// machine running the tests.
const configuration& read_ini(const std::string& text, const std::string& locale = "en_US.UTF-8") {
    init_data_directories();
    apply_configuration(parse_ini_text(text), locale);
    return config;
}

// Builds a text with one section and one key. An empty value still writes "key=", which tests a
// key that is present but blank; a key that is absent is tested with an empty text instead.
std::string ini_line(const std::string& section, const std::string& key, const std::string& value) {
    return "[" + section + "]\n" + key + "=" + value + "\n";
}

using float_getter = float (*)(const configuration&);
// The lambda captures nothing, so it converts to the plain function pointer that float_getter
// names and can sit in a constant table. The argument is pasted after "c.", so nested members such
// as menu.pos_angle work too.
#define FIELD(expr) [](const configuration& c) -> float { return c.expr; }

// One ini key with the results for an absent key, a good text, an unreadable text and a text
// outside the key's range. Missing and unparsable are separate columns because they can differ:
// TrackballMass is 2 when absent but 1 for "garbage", and the Menu TextSize goes from 0.7 to 0.
struct float_key_row {
    const char* section;
    const char* key;
    float_getter get;
    float missing;  // the default
    const char* good;
    float good_value;
    float unparsable;  // for "garbage"
    const char* out_of_range;
    // What a bad number turns into depends on the key. ScreenW=0 goes back to the default 180, the
    // Font Size 0.05 is raised to the limit 0.1, and TrackballMass=0 becomes 1, which is not its
    // default of 2.
    float out_of_range_value;
};

// The Lon and Lat keys appear twice in the table below because each fills two fields, the landing
// position and the home position, with the same default.
constexpr float landing_lon = default_landing_longitude;
constexpr float landing_lat = default_landing_latitude;

// Each row is read with its one key set and the others at their defaults, so a good value must
// also agree with those defaults: MidZ=30000 passes because it lies between NearZ 30 and FarZ 2e8.
// ObjZ is not stored as written: "100" is expected as 317.3, which is 100 plus the default ScreenZ
// of 217.3. CreditRoll Width shows 180 because it takes the default ScreenW.
const float_key_row float_keys[] = {
    {"Configuration", "ScreenZ", FIELD(screen_z), 217.3f, "300", 300, 217.3f, "-5", 217.3f},
    {"Configuration", "ScreenW", FIELD(screen_w), 180, "200", 200, 180, "0", 180},
    {"Configuration", "NearZ", FIELD(near_z), 30, "10", 10, 30, "-1", 30},
    {"Configuration", "MidZ", FIELD(mid_z), 25000, "30000", 30000, 25000, "nan", 25000},
    {"Configuration", "FarZ", FIELD(far_z), 2e8f, "1e9", 1e9f, 2e8f, "inf", 2e8f},
    {"Configuration", "ObjZ", FIELD(obj_z), 617.3f, "100", 317.3f, 617.3f, "inf", 617.3f},
    {"Configuration", "Angle", FIELD(view_angle), 0, "30", 30, 0, "nan", 0},
    {"Configuration", "EyeOffset", FIELD(eye_offset), 0, "-3.2", -3.2f, 0, "inf", 0},
    {"Configuration", "ScreenOffsetX", FIELD(screen_offset_x), 0, "4", 4, 0, "-nan", 0},
    {"Configuration", "TitleWidthRatio", FIELD(title_width_ratio), 1, "0.5", 0.5f, 1, "inf", 1},
    {"Configuration", "FadeAngleFactor", FIELD(fade_angle_factor), 1, "2", 2, 1, "nan", 1},
    {"Movie", "FadingDuration", FIELD(movie_fading_duration), 2, "3", 3, 2, "nan", 2},
    {"Performance", "Speed", FIELD(speed), 1, "2", 2, 1, "inf", 1},
    {"Performance", "GalaxyRayStepLength", FIELD(galaxy_ray_step_length), 40, "100", 100, 40, "0.5",
     1},
    {"Date", "PosY", FIELD(date_pos_y), 0, "-10", -10, 0, "nan", 0},
    {"Joystick", "PowerIndex", FIELD(joystick_power_index), 1, "2", 2, 1, "inf", 1},
    {"Inertia", "TrackballMass", FIELD(trackball_mass), 2, "3", 3, 1, "0", 1},
    {"Inertia", "TrackballFriction", FIELD(trackball_friction), 1.5f, "2", 2, 1, "-1", 1},
    {"Inertia", "PlntTrackballMass", FIELD(plnt_trackball_mass), 2, "3", 3, 1, "0", 1},
    {"Inertia", "PlntTrackballFriction", FIELD(plnt_trackball_friction), 8, "4", 4, 8, "-2", 8},
    {"Inertia", "ZoomLeverMass", FIELD(zoom_lever_mass), 2, "3", 3, 1, "nan", 1},
    {"Inertia", "ZoomLeverFriction", FIELD(zoom_lever_friction), 10, "12", 12, 8, "0", 8},
    {"Lighting", "Ambient", FIELD(ambient), 0.1f, "0.2", 0.2f, 0.1f, "nan", 0.1f},
    {"Earth", "Specular", FIELD(earth_specular), 6, "3", 3, 6, "inf", 6},
    {"Earth", "Shininess", FIELD(earth_shininess), 60, "30", 30, 60, "nan", 60},
    {"Earth", "AtmosphereIntensity", FIELD(atmosphere_intensity), 6, "7", 7, 6, "inf", 6},
    {"Earth", "AtmosphereIntensityPlanetarium", FIELD(atmosphere_intensity_planetarium), 20, "25",
     25, 20, "nan", 20},
    {"Sun", "GlareSize", FIELD(glare_size), 5, "6", 6, 5, "inf", 5},
    {"Star", "ImagePowIndex", FIELD(image_pow_index), 0.38f, "0.5", 0.5f, 0.38f, "nan", 0.38f},
    {"Landing", "Lon", FIELD(landing_longitude), landing_lon, "10.5", 10.5f, landing_lon, "nan",
     landing_lon},
    {"Landing", "Lon", FIELD(home_longitude), landing_lon, "10.5", 10.5f, landing_lon, "inf",
     landing_lon},
    {"Landing", "Lat", FIELD(landing_latitude), landing_lat, "-33", -33, landing_lat, "nan",
     landing_lat},
    {"Landing", "Lat", FIELD(home_latitude), landing_lat, "-33", -33, landing_lat, "inf",
     landing_lat},
    {"TimeZone", "DT", FIELD(time_zone_dt), 9, "-5", -5, 9, "nan", 9},
    {"Title", "TitleDuration", FIELD(title_duration), 0.6f, "1", 1, 0.6f, "inf", 0.6f},
    {"Title", "TitleZPosIni", FIELD(title_z_pos_ini), 0.1f, "0.2", 0.2f, 0.1f, "nan", 0.1f},
    {"CreditRoll", "Width", FIELD(credit_width), 180, "100", 100, 180, "nan", 180},
    {"CreditRoll", "DY", FIELD(credit_dy), 0, "5", 5, 0, "inf", 0},
    {"CreditRoll", "Duration", FIELD(credit_duration), 10, "20", 20, 10, "nan", 10},
    {"CreditRoll", "Angle", FIELD(credit_angle), 0, "15", 15, 0, "inf", 0},
    {"Font", "Size", FIELD(text_size), 1.4f, "2", 2, 1.4f, "0.05", 0.1f},
    {"Menu", "PosAngle", FIELD(menu.pos_angle), 0, "10", 10, 0, "nan", 0},
    {"Menu", "RotateAngle", FIELD(menu.rotate_angle), 0, "20", 20, 0, "inf", 0},
    {"Menu", "TextSize", FIELD(menu.text_size), 0.7f, "0.8", 0.8f, 0, "nan", 0},
    {"Menu", "CornerR", FIELD(menu.corner_r), 0.5f, "0.6", 0.6f, 0, "inf", 0},
    {"Menu", "BgAlpha", FIELD(menu.bg_alpha), 0.95f, "0.5", 0.5f, 0, "nan", 0},
    {"Menu", "BdWidth", FIELD(menu.bd_width), 1, "2", 2, 0, "inf", 0},
    {"Menu", "BehindAlpha", FIELD(menu.behind_alpha), 0.4f, "0.3", 0.3f, 0, "nan", 0},
    {"Menu", "FadingRate", FIELD(menu.fading_rate), 3, "4", 4, 0.1f, "0.05", 0.1f},
    {"Menu", "TriangleDy", FIELD(menu.triangle_dy), 0, "1", 1, 0, "inf", 0},
    {"Menu", "FadingDuration", FIELD(menu.fading_duration), 0.2f, "0.5", 0.5f, 0.2f, "0.00001",
     0.0001f},
    {"Color", "ObjectNameSize", FIELD(object_name_size), 2.8f, "3", 3, 0, "nan", 0},
    {"Color", "SpecialObjectNameSize", FIELD(special_object_name_size), 3.8f, "3", 3, 0, "inf", 0},
    {"Color", "SatelliteNameSize", FIELD(satellite_name_size), 2.5f, "3", 3, 0, "nan", 0},
    {"Color", "DwarfPlanetNameSize", FIELD(dwarf_planet_name_size), 2.6f, "3", 3, 0, "inf", 0},
    {"Color", "SmallObjectNameSize", FIELD(small_object_name_size), 2.4f, "3", 3, 0, "nan", 0},
    {"Color", "LocationNameSize", FIELD(location_name_size), 3.2f, "3", 3, 0, "inf", 0},
    {"Color", "ConstellationNameSize", FIELD(constellation_name_size), 2.6f, "3", 3, 0, "nan", 0},
    {"Color", "ScaleTextSize", FIELD(scale_text_size), 2.6f, "3", 3, 0, "inf", 0},
    {"Color", "ScaleWidth", FIELD(scale_width), 1.1f, "3", 3, 0, "nan", 0},
    {"Color", "OrbitWidth", FIELD(orbit_width), 1.2f, "3", 3, 0, "inf", 0},
    {"Color", "DateAlpha", FIELD(date_alpha), 0.5f, "0.7", 0.7f, 0, "nan", 0},
    {"Color", "DateSize", FIELD(date_size), 0.9f, "1", 1, 0, "inf", 0},
};

}  // namespace

// Reads the configuration five times for a row, each time from a fresh text, and takes the float
// out of the shared object before the next read replaces it.
TEST(configuration_keys, every_float_key_missing_good_unparsable_and_out_of_range) {
    for (const auto& row : float_keys) {
        // The expectations sit in a loop and do not stop it, so the source line of a failure
        // cannot tell which row failed. The trace adds the section and key.
        SCOPED_TRACE(std::string(row.section) + " " + row.key);
        EXPECT_FLOAT_EQ(row.get(read_ini("")), row.missing);
        EXPECT_FLOAT_EQ(row.get(read_ini(ini_line(row.section, row.key, row.good))),
                        row.good_value);
        EXPECT_FLOAT_EQ(row.get(read_ini(ini_line(row.section, row.key, "garbage"))),
                        row.unparsable);
        // A blank float value counts as unreadable, not as absent: "TrackballMass=" gives 1, while
        // leaving the key out gives 2. Integer keys behave differently, see the matching check in
        // their test.
        EXPECT_FLOAT_EQ(row.get(read_ini(ini_line(row.section, row.key, ""))), row.unparsable);
        EXPECT_FLOAT_EQ(row.get(read_ini(ini_line(row.section, row.key, row.out_of_range))),
                        row.out_of_range_value)
            << row.out_of_range;
    }
}

// Covers limits that the table has no column for. GalaxyRayStepLength is held within 1 to 1000, so
// 5000 becomes 1000 and the lower limit 1 is itself accepted. ScreenZ=0 is refused and goes back
// to 217.3 instead of being clamped. Exponents are read, so "1.5e3" is 1500, and text after a
// number is ignored, so "250 trailing words" is 250.
TEST(configuration_keys, float_clamps_at_both_ends) {
    struct row {
        const char* section;
        const char* key;
        const char* text;
        float_getter get;
        float value;
    } rows[] = {
        {"Performance", "GalaxyRayStepLength", "5000", FIELD(galaxy_ray_step_length), 1000},
        {"Performance", "GalaxyRayStepLength", "1", FIELD(galaxy_ray_step_length), 1},
        {"Font", "Size", "0.1", FIELD(text_size), 0.1f},
        {"Font", "Size", "-3", FIELD(text_size), 0.1f},
        {"Menu", "FadingRate", "0.1", FIELD(menu.fading_rate), 0.1f},
        {"Menu", "FadingDuration", "-1", FIELD(menu.fading_duration), 0.0001f},
        {"Configuration", "ScreenZ", "0", FIELD(screen_z), 217.3f},
        {"Configuration", "ScreenW", "-inf", FIELD(screen_w), 180},
        {"Configuration", "ScreenW", "1.5e3", FIELD(screen_w), 1500},
        {"Inertia", "ZoomLeverMass", "-inf", FIELD(zoom_lever_mass), 1},
        {"Configuration", "ScreenZ", "250 trailing words", FIELD(screen_z), 250},
    };
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(r.get(read_ini(ini_line(r.section, r.key, r.text))), r.value)
            << r.section << " " << r.key << " " << r.text;
}

// The planes must satisfy NearZ < MidZ < FarZ strictly, so 100 and 100 already fail. The order is
// judged after unreadable values have been replaced: with FarZ=nan and NearZ=10 the far plane
// first becomes 2e8, the order 10 < 25000 < 2e8 then holds, and the 10 is kept. MidZ=3e8 fails
// because it passes the default FarZ.
TEST(configuration_keys, depth_planes_out_of_order_take_all_three_defaults) {
    struct row {
        const char* ini;
        float near_z, mid_z, far_z;
    } rows[] = {
        {"NearZ=50\nMidZ=40000\nFarZ=3e8", 50, 40000, 3e8f},
        {"NearZ=30000", 30, 25000, 2e8f},  // NearZ beyond the default MidZ
        {"MidZ=3e8", 30, 25000, 2e8f},
        {"NearZ=100\nMidZ=100", 30, 25000, 2e8f},
        {"FarZ=nan\nNearZ=10", 10, 25000, 2e8f},
    };
    for (const auto& r : rows) {
        // This reference shows the shared configuration, so it is good only until the next pass of
        // the loop reads another text.
        const auto& c = read_ini(std::string("[Configuration]\n") + r.ini);
        EXPECT_FLOAT_EQ(c.near_z, r.near_z) << r.ini;
        EXPECT_FLOAT_EQ(c.mid_z, r.mid_z) << r.ini;
        EXPECT_FLOAT_EQ(c.far_z, r.far_z) << r.ini;
        // The sky sphere is derived from the far plane that was finally accepted, not from the
        // text: FarZ=3e8 gives 1.5e8, while a refused set of planes gives 1e8 from the default
        // 2e8.
        EXPECT_FLOAT_EQ(c.sky_sphere_scale, r.far_z * 0.5f) << r.ini;
    }
}

// The default of the credit width is the screen width after its own check. ScreenW=240 gives 240
// both for an absent Width and for an unreadable one. ScreenW=0 is first replaced by 180, and the
// credits then take that 180, not the 0.
TEST(configuration_keys, credit_roll_width_follows_the_screen_width) {
    EXPECT_FLOAT_EQ(read_ini("[Configuration]\nScreenW=240").credit_width, 240);
    EXPECT_FLOAT_EQ(read_ini("[Configuration]\nScreenW=240\n[CreditRoll]\nWidth=x").credit_width,
                    240);
    EXPECT_FLOAT_EQ(read_ini("[Configuration]\nScreenW=0\n[CreditRoll]\nWidth=x").credit_width,
                    180);
}

namespace {

using int_getter = int (*)(const configuration&);
// Integer counterpart of FIELD. The pasted expression may carry an index, as in joystick_axis[2],
// because the whole text follows "c.".
#define INT_FIELD(expr) [](const configuration& c) -> int { return c.expr; }

// Same layout as the float rows, but with another rule for unreadable text: it counts as the
// number 0 and is then checked like a written 0. So WinW=abc becomes 0 and is raised to 1,
// Port=abc becomes 0, is refused and gives 50004, and AXIS_Y=abc gives axis 0 although its default
// is 1.
struct int_key_row {
    const char* section;
    const char* key;
    int_getter get;
    int missing;
    const char* good;
    int good_value;
    int unparsable;  // for "abc": no numeric prefix gives 0, then the key's rule
    const char* out_of_range;
    int out_of_range_value;
};

// Two kinds of range rule meet here. Sizes and counts are clamped: GalaxyStarNum=200000 becomes
// 100000. The port, the axes (0 to 3) and the buttons (0 to 127) go back to their own default
// instead: BTN_SQR=999 gives 3, and BTN_R2 shows that 127 is still accepted. WinX and WinY have no
// lower limit at 0, so -50 is kept. The array index follows the row order, which puts AXIS_RZ at
// 2, before AXIS_Z at 3.
const int_key_row int_keys[] = {
    {"Network", "Port", INT_FIELD(port), 50004, "50010", 50010, 50004, "70000", 50004},
    {"Window", "WinX", INT_FIELD(win_x), 0, "100", 100, 0, "-50", -50},
    {"Window", "WinY", INT_FIELD(win_y), 0, "100", 100, 0, "-50", -50},
    {"Window", "WinW", INT_FIELD(win_w), 768, "1024", 1024, 1, "-5", 1},
    {"Window", "WinH", INT_FIELD(win_h), 768, "600", 600, 1, "0", 1},
    {"Window", "MgnW", INT_FIELD(mgn_w), 0, "10", 10, 0, "-3", 0},
    {"Window", "MgnH", INT_FIELD(mgn_h), 0, "12", 12, 0, "-1", 0},
    {"Performance", "GalaxyRayNum", INT_FIELD(galaxy_ray_num), 6000, "8000", 8000, 500, "10", 500},
    {"Performance", "GalaxyStarNum", INT_FIELD(galaxy_star_num), 2000, "3000", 3000, 0, "200000",
     100000},
    {"Performance", "TextureReduction", INT_FIELD(texture_reduction), 1, "2", 2, 1, "17", 16},
    {"Performance", "DistantGalaxyThinning", INT_FIELD(distant_galaxy_thinning), 0, "3", 3, 0, "11",
     10},
    {"Joystick", "AXIS_X", INT_FIELD(joystick_axis[0]), 0, "3", 3, 0, "4", 0},
    {"Joystick", "AXIS_Y", INT_FIELD(joystick_axis[1]), 1, "0", 0, 0, "-1", 1},
    {"Joystick", "AXIS_RZ", INT_FIELD(joystick_axis[2]), 2, "1", 1, 0, "9", 2},
    {"Joystick", "AXIS_Z", INT_FIELD(joystick_axis[3]), 3, "2", 2, 0, "4", 3},
    {"Joystick", "BTN_TRI", INT_FIELD(joystick_button[0]), 0, "20", 20, 0, "128", 0},
    {"Joystick", "BTN_CIR", INT_FIELD(joystick_button[1]), 1, "20", 20, 0, "-1", 1},
    {"Joystick", "BTN_CRS", INT_FIELD(joystick_button[2]), 2, "20", 20, 0, "128", 2},
    {"Joystick", "BTN_SQR", INT_FIELD(joystick_button[3]), 3, "20", 20, 0, "999", 3},
    {"Joystick", "BTN_L2", INT_FIELD(joystick_button[4]), 4, "20", 20, 0, "128", 4},
    {"Joystick", "BTN_R2", INT_FIELD(joystick_button[5]), 5, "127", 127, 0, "128", 5},
    {"Joystick", "BTN_L1", INT_FIELD(joystick_button[6]), 6, "20", 20, 0, "128", 6},
    {"Joystick", "BTN_R1", INT_FIELD(joystick_button[7]), 7, "20", 20, 0, "128", 7},
    {"Joystick", "BTN_START", INT_FIELD(joystick_button[8]), 8, "20", 20, 0, "128", 8},
    {"Joystick", "BTN_SELECT", INT_FIELD(joystick_button[9]), 9, "20", 20, 0, "128", 9},
    {"Joystick", "BTN_L3", INT_FIELD(joystick_button[10]), 10, "20", 20, 0, "128", 10},
    {"Joystick", "BTN_R3", INT_FIELD(joystick_button[11]), 11, "20", 20, 0, "128", 11},
    {"Joystick", "BTN_UP", INT_FIELD(joystick_button[12]), 12, "20", 20, 0, "128", 12},
    {"Joystick", "BTN_RIGHT", INT_FIELD(joystick_button[13]), 13, "20", 20, 0, "128", 13},
    {"Joystick", "BTN_DOWN", INT_FIELD(joystick_button[14]), 14, "20", 20, 0, "128", 14},
    {"Joystick", "BTN_LEFT", INT_FIELD(joystick_button[15]), 15, "20", 20, 0, "128", 15},
};

}  // namespace

// Runs the same five reads as the float test, with exact comparison, since integers need no
// tolerance.
TEST(configuration_keys, every_integer_key_missing_good_unparsable_and_out_of_range) {
    for (const auto& row : int_keys) {
        SCOPED_TRACE(std::string(row.section) + " " + row.key);
        EXPECT_EQ(row.get(read_ini("")), row.missing);
        EXPECT_EQ(row.get(read_ini(ini_line(row.section, row.key, row.good))), row.good_value);
        EXPECT_EQ(row.get(read_ini(ini_line(row.section, row.key, "abc"))), row.unparsable);
        // A blank integer value acts like an absent key and keeps the default, whereas "abc" is
        // read as 0: "WinW=" gives 768 but "WinW=abc" gives 1. This is the opposite of the float
        // keys.
        EXPECT_EQ(row.get(read_ini(ini_line(row.section, row.key, ""))), row.missing);
        EXPECT_EQ(row.get(read_ini(ini_line(row.section, row.key, row.out_of_range))),
                  row.out_of_range_value);
    }
}

// Checks the ends of the ranges and how the number is picked out of the text. Ports 1 and 65535
// are accepted, and 0 goes back to 50004 instead of being raised to 1. TextureReduction=0 is
// clamped to 1. Leading blanks and trailing letters do not matter: "  -20" is -20 and "800px" is
// 800.
TEST(configuration_keys, integer_clamps_and_numeric_prefixes) {
    struct row {
        const char* section;
        const char* key;
        const char* text;
        int_getter get;
        int value;
    } rows[] = {
        {"Performance", "GalaxyRayNum", "1000000", INT_FIELD(galaxy_ray_num), 100000},
        {"Performance", "TextureReduction", "0", INT_FIELD(texture_reduction), 1},
        {"Performance", "GalaxyStarNum", "-4", INT_FIELD(galaxy_star_num), 0},
        {"Performance", "DistantGalaxyThinning", "-1", INT_FIELD(distant_galaxy_thinning), 0},
        {"Network", "Port", "0", INT_FIELD(port), 50004},
        {"Network", "Port", "65535", INT_FIELD(port), 65535},
        {"Network", "Port", "1", INT_FIELD(port), 1},
        {"Window", "WinW", "800px", INT_FIELD(win_w), 800},
        {"Window", "WinX", "  -20", INT_FIELD(win_x), -20},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.get(read_ini(ini_line(r.section, r.key, r.text))), r.value)
            << r.section << " " << r.key << " " << r.text;
}

namespace {

using bool_getter = bool (*)(const configuration&);
// Switch counterpart of FIELD, again without a capture so that it converts to a function pointer.
#define BOOL_FIELD(expr) [](const configuration& c) -> bool { return c.expr; }

// The default and the rule for numbers are separate columns, because a switch may be on by default
// and still be turned off by text that reads as 0, as Visible in the Menu section is.
struct switch_row {
    const char* section;
    const char* key;
    bool_getter get;
    bool missing;
    bool only_one;  // true: on exactly for 1; false: on for anything but 0
};

// A new switch must state its rule, since 2 and -1 tell the two kinds apart: CityLights=2 stays
// off, while ZoomReverse=2 turns on.
const switch_row switches[] = {
    {"System", "MultipleLaunch", BOOL_FIELD(multiple_launch), false, true},
    {"System", "FullScreenInit", BOOL_FIELD(full_screen_init), false, true},
    {"System", "PBuffer", BOOL_FIELD(pbuffer), false, true},
    {"Network", "NetworkMode", BOOL_FIELD(network_mode), false, true},
    {"Mode", "RealTimeMode", BOOL_FIELD(real_time_mode), false, false},
    {"Movie", "Mode", BOOL_FIELD(movie_mode), false, false},
    {"Mouse", "ZoomReverse", BOOL_FIELD(zoom_reverse), false, false},
    {"Earth", "CityLights", BOOL_FIELD(city_lights), false, true},
    {"Menu", "Visible", BOOL_FIELD(menu.visible), true, false},
    {"Menu", "SystemMenu", BOOL_FIELD(menu.system_menu), true, false},
    {"MakeMovie", "Enable", BOOL_FIELD(movie_enable), false, false},
};

}  // namespace

// Tries the values on which both kinds of switch agree (1, 0 and unreadable text), then the two on
// which they differ.
TEST(configuration_keys, every_switch_follows_its_rule) {
    for (const auto& row : switches) {
        SCOPED_TRACE(std::string(row.section) + " " + row.key);
        EXPECT_EQ(row.get(read_ini("")), row.missing);
        // A blank value keeps the default, as for integers, so "Visible=" leaves the menu on.
        EXPECT_EQ(row.get(read_ini(ini_line(row.section, row.key, ""))), row.missing);
        EXPECT_TRUE(row.get(read_ini(ini_line(row.section, row.key, "1"))));
        EXPECT_FALSE(row.get(read_ini(ini_line(row.section, row.key, "0"))));
        // Unreadable text counts as 0 and turns the switch off even where the default is on:
        // "Visible=abc" gives false although leaving the key out gives true.
        EXPECT_FALSE(row.get(read_ini(ini_line(row.section, row.key, "abc"))));
        // Any number other than 0 and 1 is on for the loose switches and off for the strict ones,
        // hence the negated column. The negative value below makes sure that the loose rule means
        // "not 0" and not "above 0".
        EXPECT_EQ(row.get(read_ini(ini_line(row.section, row.key, "2"))), !row.only_one);
        EXPECT_EQ(row.get(read_ini(ini_line(row.section, row.key, "-1"))), !row.only_one);
    }
}

namespace {

using color_getter = rgb_color (*)(const configuration&);
// Returns the colour by value, so the result stays intact when the next read_ini call overwrites
// the shared configuration.
#define COLOR_FIELD(expr) [](const configuration& c) -> rgb_color { return c.expr; }

// The default is kept as ini text, so a row can be compared by eye with the line in celvan.ini. It
// also serves as the expected result for a refused text.
struct color_row_case {
    const char* section;
    const char* key;
    color_getter get;
    const char* default_text;
};

// The Color section fills one array, and the index in each row is the position that color_setting
// looks up. The last row uses index 20, so 21 is the first index outside the table, which a later
// test relies on.
const color_row_case color_keys[] = {
    {"Sun", "GlareColor", COLOR_FIELD(glare_color), "#FFF2EE"},
    {"Menu", "TextColor", COLOR_FIELD(menu.text_color), "#A59FA5"},
    {"Menu", "SelectColor", COLOR_FIELD(menu.select_color), "#DEDED3"},
    {"Menu", "TitleColor", COLOR_FIELD(menu.title_color), "#EBBE47"},
    {"Menu", "BgColor1", COLOR_FIELD(menu.bg_color1), "#464E64"},
    {"Menu", "BgColor2", COLOR_FIELD(menu.bg_color2), "#000000"},
    {"Menu", "BdColor", COLOR_FIELD(menu.bd_color), "#3E4557"},
    {"Menu", "HlColor1", COLOR_FIELD(menu.hl_color1), "#599AE5"},
    {"Menu", "HlColor2", COLOR_FIELD(menu.hl_color2), "#2764D2"},
    {"Color", "NameObject", COLOR_FIELD(colors[0]), "#00BFFF"},
    {"Color", "NameSpecialObject", COLOR_FIELD(colors[1]), "#FFFFDD"},
    {"Color", "NameSatellite", COLOR_FIELD(colors[2]), "#F0E68C"},
    {"Color", "NameDwarfPlanet", COLOR_FIELD(colors[3]), "#D8BFD8"},
    {"Color", "NameSmallObject", COLOR_FIELD(colors[4]), "#98FB98"},
    {"Color", "OrbitPlanet", COLOR_FIELD(colors[5]), "#4682B4"},
    {"Color", "OrbitSatellite", COLOR_FIELD(colors[6]), "#8C916A"},
    {"Color", "OrbitDwarfPlanet", COLOR_FIELD(colors[7]), "#6666CB"},
    {"Color", "OrbitSmallObject", COLOR_FIELD(colors[8]), "#008B8B"},
    {"Color", "ConstellationName", COLOR_FIELD(colors[9]), "#AED75B"},
    {"Color", "ConstellationLine", COLOR_FIELD(colors[10]), "#778899"},
    {"Color", "ConstellationBoundary", COLOR_FIELD(colors[11]), "#434D56"},
    {"Color", "Scale", COLOR_FIELD(colors[12]), "#EB7847"},
    {"Color", "ScaleText", COLOR_FIELD(colors[13]), "#EBBE47"},
    {"Color", "ScaleSquare", COLOR_FIELD(colors[14]), "#00FFFF"},
    {"Color", "ScaleSquareText", COLOR_FIELD(colors[15]), "#EBBE47"},
    {"Color", "LocationName", COLOR_FIELD(colors[16]), "#AAAAAA"},
    {"Color", "Date", COLOR_FIELD(colors[17]), "#BCE9D0"},
    {"Color", "DateRealTime", COLOR_FIELD(colors[18]), "#F3CDB1"},
    {"Color", "Oort", COLOR_FIELD(colors[19]), "#87CEEB"},
    {"Color", "QSO", COLOR_FIELD(colors[20]), "#5099DE"},
};

// Compares the channels one by one with float tolerance, so a failure names the channel that is
// off. It reports a line in this helper, which is why the table test needs its trace to name the
// key.
void expect_color(const rgb_color& got, const rgb_color& want) {
    EXPECT_FLOAT_EQ(got.red, want.red);
    EXPECT_FLOAT_EQ(got.green, want.green);
    EXPECT_FLOAT_EQ(got.blue, want.blue);
}

}  // namespace

TEST(configuration_keys, every_colour_key_takes_only_hash_and_six_hex_digits) {
    // The channels of #1020ab worked out by hand: hex 10, 20 and ab are 16, 32 and 171, each
    // divided by 255. This expectation does not pass through parse_color, so a mistake there
    // cannot hide on both sides.
    const rgb_color given{16 / 255.0f, 32 / 255.0f, 171 / 255.0f};
    for (const auto& row : color_keys) {
        SCOPED_TRACE(std::string(row.section) + " " + row.key);
        // Read once per row and used for the absent key as well as the bad texts: a refused colour
        // goes back to that key's own default, not to one common colour.
        const rgb_color fallback = parse_color(row.default_text);
        expect_color(row.get(read_ini("")), fallback);
        expect_color(row.get(read_ini(ini_line(row.section, row.key, "#1020ab"))), given);
        // Each text breaks the form in another way: no hash, three digits, a letter beyond F,
        // seven digits, nothing at all, and a blank in place of a digit. A partly readable colour
        // such as #10203G must not be used up to the bad digit.
        for (const char* bad : {"102030", "#FFF", "#10203G", "#1020304", "", "# 10203"})
            expect_color(row.get(read_ini(ini_line(row.section, row.key, bad))), fallback);
    }
}

// color_setting takes only an index, so it depends on the configuration read just above. FF8000
// gives 255, 128 and 0, that is 1, 128/255 and 0, while the object name, which the text does not
// set, still has its default.
TEST(configuration_keys, colour_table_rows_and_parsing) {
    read_ini("[Color]\nQSO=#FF8000");
    expect_color(color_setting(color_qso), {1, 128 / 255.0f, 0});
    expect_color(color_setting(color_name_object), {0, 191 / 255.0f, 1});
    // An index just past the end or below 0 gives an empty rgb_color instead of reading outside
    // the array.
    expect_color(color_setting(21), {});
    expect_color(color_setting(-1), {});
    EXPECT_TRUE(is_color_text("#aBcDeF"));
    EXPECT_FALSE(is_color_text("#abcdeg"));
    // parse_color itself knows no key and returns an empty colour for bad text. Falling back to a
    // key's default therefore has to be decided outside it.
    expect_color(parse_color("nope"), {});
}

// The expected codes are 0 for Japanese_Ruby, 1 for Japanese and 2 for English. Names are compared
// without regard to case. Default, an unknown name and an absent key leave the choice to the
// locale, where the leading letters "ja" alone decide: "ja", "ja_JP.eucJP" and even "jam_JM" give
// 1, while an empty locale gives 2.
TEST(configuration_keys, language_from_the_key_or_the_locale) {
    struct row {
        const char* text;  // nullptr: no key
        const char* locale;
        int language;
    } rows[] = {
        {"Japanese", "en_US.UTF-8", 1},
        {"japanese", "C", 1},
        {"Japanese_Ruby", "C", 0},
        {"JAPANESE_RUBY", "C", 0},
        {"English", "ja_JP.UTF-8", 2},
        {"Default", "ja_JP.UTF-8", 1},
        {"Default", "en_GB.UTF-8", 2},
        {nullptr, "ja", 1},
        {nullptr, "", 2},
        {"Klingon", "ja_JP.eucJP", 1},
        {"Klingon", "fr_FR", 2},
        {nullptr, "jam_JM", 1},
    };
    for (const auto& r : rows) {
        // A null text stands for an ini file without the key, which is a different case from the
        // word Default, though both end at the locale.
        const std::string ini = r.text ? ini_line("System", "Language", r.text) : "";
        EXPECT_EQ(read_ini(ini, r.locale).ui_language, r.language)
            << (r.text ? r.text : "(none)") << " " << r.locale;
    }
}

// The first variable that is set and not empty wins, in the order LC_ALL, LC_MESSAGES, LANG. The
// steps build on each other, because each changes the environment left by the one before.
TEST(configuration_keys, locale_name_from_the_environment_in_posix_order) {
    // Set but empty must count as not set; otherwise the result would be an empty name instead of
    // the LC_MESSAGES value.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(environment_locale_name(), "ja_JP.UTF-8");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(environment_locale_name(), "de_DE.UTF-8");
    // With both stronger variables gone, the LANG value set at the start finally shows through.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(environment_locale_name(), "en_US.UTF-8");
}

// Letters, numbers and texts are all turned into strings, so that one table can hold them and one
// comparison serves them.
TEST(configuration_keys, text_keys) {
    struct row {
        const char* ini;
        std::string (*get)(const configuration&);
        const char* value;
    };
#define TEXT(expr) [](const configuration& c) -> std::string { return c.expr; }
// Uses the constructor that takes a count and a character, since a single char has to become a
// string of length one before it can be compared with the table.
#define LETTER(expr) [](const configuration& c) -> std::string { return std::string(1, c.expr); }
#define NUMBER(expr) [](const configuration& c) -> std::string { return std::to_string(c.expr); }
    // EyeCLR goes by its first letter in either case, so Right gives R and x falls back to C. That
    // letter then replaces %c in BaseFileName, including in the default name, which is why
    // EyeCLR=L alone turns "mv_C_" into "mv_L_". Mode and Type need the whole word in any case:
    // Surface stays 0 and MPEG falls back to 0. A blank FileName keeps the default, and naming a
    // title image also sets its "on" field.
    const row rows[] = {
        {"", LETTER(eye_clr), "C"},
        {"[Configuration]\nEyeCLR=l", LETTER(eye_clr), "L"},
        {"[Configuration]\nEyeCLR=Right", LETTER(eye_clr), "R"},
        {"[Configuration]\nEyeCLR=x", LETTER(eye_clr), "C"},
        {"[Configuration]\nEyeCLR=", LETTER(eye_clr), "C"},
        {"", NUMBER(landing_mode), "0"},
        {"[Landing]\nMode=surfaceview", NUMBER(landing_mode), "1"},
        {"[Landing]\nMode=Surface", NUMBER(landing_mode), "0"},
        {"", TEXT(landing_name_j), "セルヴァン"},
        {"", TEXT(landing_name_e), "Celvan"},
        {"[Landing]\nNameE=Mauna Kea", TEXT(landing_name_e), "Mauna Kea"},
        {"", NUMBER(capture_type), "0"},
        {"[MakeMovie]\nType=targa", NUMBER(capture_type), "1"},
        {"[MakeMovie]\nType=Png", NUMBER(capture_type), "2"},
        {"[MakeMovie]\nType=TARGA6", NUMBER(capture_type), "3"},
        {"[MakeMovie]\nType=png6", NUMBER(capture_type), "4"},
        {"[MakeMovie]\nType=cubic", NUMBER(capture_type), "5"},
        {"[MakeMovie]\nType=MPEG", NUMBER(capture_type), "0"},
        {"", TEXT(movie_file_name), "movie.avi"},
        {"[MakeMovie]\nFileName=", TEXT(movie_file_name), "movie.avi"},
        {"[MakeMovie]\nFileName=trip.avi", TEXT(movie_file_name), "trip.avi"},
        {"", TEXT(base_file_name), "mv_C_"},
        {"[Configuration]\nEyeCLR=L", TEXT(base_file_name), "mv_L_"},
        {"[Configuration]\nEyeCLR=R\n[MakeMovie]\nBaseFileName=out_%c%c_", TEXT(base_file_name),
         "out_RR_"},
        // Text from the file is never a format: only %c and %% are replaced.
        {"[MakeMovie]\nBaseFileName=a%s%n%d_%%_%c", TEXT(base_file_name), "a%s%n%d_%_C"},
        {"", TEXT(credit_script_j), "credit_roll_J.txt"},
        {"[CreditRoll]\nScriptFileNameE=roll.txt", TEXT(credit_script_e), "roll.txt"},
        {"", TEXT(face_name_sb), "Arial Black"},
        {"", TEXT(face_name_mb), "ＭＳ ゴシック"},
        {"[Font]\nFaceNameMB=IPAexGothic", TEXT(face_name_mb), "IPAexGothic"},
        {"", TEXT(title_image_j), ""},
        {"[Title]\nTitleImageE=title.png", TEXT(title_image_e), "title.png"},
        {"", NUMBER(title_image_e_on), "0"},
        {"[Title]\nTitleImageE=title.png", NUMBER(title_image_e_on), "1"},
        {"[Title]\nTitleImageJ=タイトル.png", NUMBER(title_image_j_on), "1"},
    };
    // The getter returns a std::string, so the comparison with the table's pointer is by content
    // and not by address.
    for (const auto& r : rows) EXPECT_EQ(r.get(read_ini(r.ini)), r.value) << r.ini;
}

// These functions take no configuration argument and read the shared one, so read_ini must come
// first. navigation_speed is not the raw field: Speed=2 is stored as 2, as the float table shows,
// but comes back here as 1.4.
TEST(configuration_keys, getters_of_other_parts) {
    read_ini("[Menu]\nPosAngle=12\nRotateAngle=-8\n[Performance]\nSpeed=2");
    EXPECT_FLOAT_EQ(menu_position_angle(), 12);
    EXPECT_FLOAT_EQ(menu_rotate_angle(), -8);
    EXPECT_FLOAT_EQ(navigation_speed(), 1.4f);
}

// The controller flag needs both keys: Controler=1 alone stays off, and with the network on, 2 is
// not accepted in place of 1. The key is spelled with a single l in the ini text, unlike the
// field.
TEST(configuration_keys, controller_needs_network_mode) {
    struct row {
        const char* ini;
        bool network, controller;
    } rows[] = {
        {"", false, false},
        {"[Network]\nControler=1", false, false},
        {"[Network]\nNetworkMode=1", true, false},
        {"[Network]\nNetworkMode=1\nControler=2", true, false},
        {"[Network]\nNetworkMode=1\nControler=1", true, true},  // until "servers.dat" is looked for
    };
    for (const auto& r : rows) {
        const auto& c = read_ini(r.ini);
        EXPECT_EQ(c.network_mode, r.network) << r.ini;
        EXPECT_EQ(c.controller, r.controller) << r.ini;
    }
}

namespace {

// Returns the whole example file as text, or an empty string if it cannot be opened. The caller
// has to check for that, because an empty text is also a valid configuration.
std::string example_ini_text() {
    std::string text;
    // Goes up two levels from the test data directory, for example from /repo/tests/data to /repo.
    // The macro must not end in a slash: parent_path would then only drop the slash, and the
    // result would be one level too deep.
    const auto path =
        std::filesystem::path(CELVAN_TEST_DATA_DIR).parent_path().parent_path() / "celvan.ini";
    // Binary mode keeps the bytes as they are, so the search for line starts in the test below
    // works on the real file content.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    // Holds the number of bytes actually read. The last block is normally shorter than the buffer
    // and has no terminating zero, so exactly this many are appended; a count of 0 ends the loop.
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

}  // namespace

// Works in two halves, because neither is enough alone. Comparing with the defaults finds a wrong
// value but cannot see a missing key, since a missing key yields the default too. The list of keys
// then finds what is absent.
TEST(example_ini, holds_every_key_at_its_default) {
    const std::string text = example_ini_text();
    // Has to stop the test here: an empty text would give the defaults and pass the comparison
    // below without having checked anything.
    ASSERT_FALSE(text.empty()) << "celvan.ini is missing from the repository root";
    const ini_file example = parse_ini_text(text);
    // Both configurations must be copies. Held as references, they would name the same shared
    // object, and the comparison would be true whatever the file contains.
    const configuration from_example = read_ini(text);
    const configuration defaults = read_ini("");
    EXPECT_TRUE(from_example == defaults) << "a value in celvan.ini is not the default";

    // Gathered from the tables above, so a new row there also demands an entry in celvan.ini. Keys
    // tested elsewhere are added by hand below. Lon and Lat come in twice, which only repeats
    // their check.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& r : float_keys) keys.emplace_back(r.section, r.key);
    for (const auto& r : int_keys) keys.emplace_back(r.section, r.key);
    for (const auto& r : switches) keys.emplace_back(r.section, r.key);
    for (const auto& r : color_keys) keys.emplace_back(r.section, r.key);
    // The section is chosen by the first letter, which works for just these two names; another key
    // added here would land in Configuration unless it starts with L.
    for (const char* key : {"Language", "EyeCLR"})
        keys.emplace_back(key[0] == 'L' ? "System" : "Configuration", key);
    for (const char* key : {"Controler"}) keys.emplace_back("Network", key);
    // These keys have no row in the tables, so a directory key added to the program must be added
    // to this list as well.
    for (const char* key : {"Data", "Textures", "Media", "Spacecraft", "Title"})
        keys.emplace_back("Directory", key);
    for (const char* key : {"NameJ", "NameE", "Mode"}) keys.emplace_back("Landing", key);
    for (const char* key : {"TitleImageJ", "TitleImageE"}) keys.emplace_back("Title", key);
    for (const char* key : {"ScriptFileNameJ", "ScriptFileNameE"})
        keys.emplace_back("CreditRoll", key);
    for (const char* key : {"FaceNameSB", "FaceNameMB"}) keys.emplace_back("Font", key);
    for (const char* key : {"Type", "FileName", "BaseFileName"})
        keys.emplace_back("MakeMovie", key);
    // A commented key counts only if the semicolon starts the line and the name follows at once,
    // up to the equals sign. That search ignores sections, so ";Width=" anywhere in the file
    // satisfies the check for Width in CreditRoll.
    for (const auto& [section, key] : keys) {
        // A key whose default follows another key is listed commented out.
        const bool listed = ini_value(example, section, key).has_value() ||
                            text.find("\n;" + key + "=") != std::string::npos;
        EXPECT_TRUE(listed) << section << " " << key;
    }
}
