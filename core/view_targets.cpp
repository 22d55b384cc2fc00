/*
 * Keeps the table of selectable targets and the changeable state beside it: which spacecraft are
 * ready, where the star and deep-sky targets lie, the point being followed with its anchor, and
 * the display flags of the bodies. A selection passes through target_available before its id is
 * stored in the shared settings, and later queries look that id up in the table. Readiness and
 * display flags are atomics, while the points are plain vectors that rely on the caller's locking.
 */
#include "core/view_targets.h"

#include <atomic>

#include "core/body_numbers.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "foundation/units.h"

namespace {

constexpr double spacecraft_distance = 10000.0 * parsecs_per_km;

constexpr target_record row(std::uint8_t kind, int a, int b, int c, double distance) {
    return target_record{kind, a, b, c, distance};
}

vec3d target_point;
vec3d anchor_point;

// The deep-sky rows of target_table carry their index into this array in column a.
vec3d deep_sky_points[deep_sky_point_count] = {
    {0, 0, 0},
    // The Sun's distance from the Galactic centre until the start-up rotation sets it.
    {8000, 0, 0},
    {0, 0, 0},
    {520000, 266000, 385000},
    {-16590000, -596000, 4278000},
    {0, 0, 0},
};

// The groups start at zero, so nothing counts as displayed until defaults or a value are stored.
std::array<std::atomic<std::uint8_t>, body_flag_group_count> body_flags{};

bool valid_group(int group) {
    return group >= 0 && group < body_flag_group_count;
}

std::array<vec3d, star_point_count> star_points{};

// Spacecraft rows wait for their trajectories; the other rows are always there.
std::array<std::atomic<bool>, target_count> craft_ready{};

}  // namespace

// Looks only at b, not at the kind, so callers check the kind first where it matters.
int target_planet_of(const target_record& t) {
    return (t.b >= 0 && t.b < planet_count) ? t.b : planet_earth;
}

// A row's position is its target id, so the order must stay: planet b sits at id 2 + b, which puts
// the Earth (b = 2) at target_earth, 4. In star rows b is the index into star_points.
const std::array<target_record, target_count> target_table = {
    row(target_free_point, 0, 0, 0, 1),
    row(target_sun, 0, 0, 0, 1),
    row(target_planet, 0, 0, 0, 1),
    row(target_planet, 0, 1, 0, 1),
    row(target_planet, 0, 2, 0, 1),
    row(target_planet, 0, 3, 0, 1),
    row(target_planet, 0, 4, 0, 1),
    row(target_planet, 0, 5, 0, 1),
    row(target_planet, 0, 6, 0, 1),
    row(target_planet, 0, 7, 0, 1),
    row(target_planet, 0, 8, 0, 1),
    row(target_minor_body, 136199, 0, 0, 1),
    row(target_minor_body, 90377, 1, 0, 1),
    row(target_satellite, 0, 0, 0, 1),
    row(target_satellite, 3, 1, 0, 1),
    row(target_spacecraft, 0, 0, 0, spacecraft_distance),
    row(target_spacecraft, 1, 0, 0, spacecraft_distance),
    row(target_spacecraft, 2, 0, 0, spacecraft_distance),
    row(target_spacecraft, 3, 0, 0, spacecraft_distance),
    row(target_spacecraft, 4, 0, 0, spacecraft_distance),
    row(target_star, 0, 0, 71683, 0.7),
    row(target_star, 0, 1, 32349, 10),
    row(target_star, 0, 2, 17702, 50),
    row(target_star, 0, 3, 36850, 50),
    row(target_deep_sky, 0, 0, 0, 200),
    row(target_deep_sky, 1, 0, 0, 100000),
    row(target_deep_sky, 2, 0, 0, 262000),
    row(target_deep_sky, 3, 0, 0, 1300000),
    row(target_deep_sky, 4, 0, 0, 21800000),
    row(target_deep_sky, 5, 0, 0, 3800000000.0),
};

// A bad index gives the origin, which a caller cannot tell from a point still at zero.
vec3d deep_sky_point(int index) {
    if (index < 0 || index >= deep_sky_point_count) return {};
    return deep_sky_points[index];
}

void set_deep_sky_point(int index, const vec3d& position_pc) {
    if (index < 0 || index >= deep_sky_point_count) return;
    deep_sky_points[index] = position_pc;
}

void set_galactic_center_viewpoint(const vec3d& position_pc) {
    set_deep_sky_point(1, position_pc);
}

int current_target_id() {
    return settings.current_target_id.load();
}

bool target_available(int id) {
    if (id < 0 || id >= target_count) return false;
    const std::size_t i = static_cast<std::size_t>(id);
    return target_table[i].target_kind != target_spacecraft || craft_ready[i].load();
}

// The flag is stored for any valid id, but target_available consults it for spacecraft rows alone.
void set_target_available(int id, bool available) {
    if (id < 0 || id >= target_count) return;
    craft_ready[static_cast<std::size_t>(id)].store(available);
}

bool set_current_target_id(int id) {
    // A craft whose trajectory file was missing has no place to follow.
    if (!target_available(id)) return false;
    settings.current_target_id.store(id);
    return true;
}

// The id is not checked here: it must already lie within the table, as set_current_target_id
// ensures for those it stores.
const target_record& current_target_record() {
    return target_table[static_cast<std::size_t>(current_target_id())];
}

bool current_target_is_planet() {
    return current_target_record().target_kind == target_planet;
}

int current_target_planet() {
    const target_record& t = current_target_record();
    return t.target_kind == target_planet ? target_planet_of(t) : planet_earth;
}

// Overwrites the anchor too, so a separate anchor must be set after this call.
void set_target_point(const vec3d& p) {
    target_point = p;
    anchor_point = p;
}

void set_view_anchor(const vec3d& p) {
    anchor_point = p;
}

vec3d star_point(int index) {
    if (index < 0 || index >= star_point_count) return {};
    return star_points[static_cast<std::size_t>(index)];
}

void set_star_point(int index, const vec3d& position_pc) {
    if (index < 0 || index >= star_point_count) return;
    star_points[static_cast<std::size_t>(index)] = position_pc;
}

vec3d target_position() {
    return target_point;
}

vec3d view_anchor_position() {
    return anchor_point;
}

// A negative setting means no choice was made and defers to the configuration, where anything but
// 1 counts as 0.
int landing_mode() {
    const int mode = settings.landing_mode.load();
    if (mode >= 0) return mode;
    return config.landing_mode == 1 ? 1 : 0;
}

// One matching bit is enough: with flags 0x01, mask 0x03 gives true.
bool body_display_flag_set(int group, int mask) {
    if (!valid_group(group)) return false;
    return (body_flags[static_cast<std::size_t>(group)].load() & mask) != 0;
}

int body_display_flags_value(int group) {
    if (!valid_group(group)) return 0;
    return body_flags[static_cast<std::size_t>(group)].load();
}

// Replaces the whole group and keeps the low eight bits, so 0x127 is stored as 0x27.
void set_body_display_flags_value(int group, int value) {
    if (!valid_group(group)) return;
    body_flags[static_cast<std::size_t>(group)].store(static_cast<std::uint8_t>(value & 0xff));
}

// 0x27 is display, name, orbit and clouds; 0x67 adds the city lights bit, 0x40. The other groups
// get 0x0f: display, name, orbit and selected-only.
void set_body_display_defaults(bool city_lights) {
    set_body_display_flags_value(0, city_lights ? 0x67 : 0x27);
    for (int g = 1; g < body_flag_group_count; ++g) set_body_display_flags_value(g, 0x0f);
}

void reset_body_display_flags() {
    set_body_display_defaults(config.city_lights);
}
