/*
 * Keeps the tables of labels and markers and decides whether, where, how opaquely and in which
 * language a label appears in a view. Entries are appended and then known by their row number,
 * which is checked before use. plan_label joins the parts: it tests the display switches, then the
 * fade for the viewer's place, and fills a plan for the drawing code only if both allow it. A
 * label's position comes from the object it refers to, if need be through other labels.
 */
#include "solar_system/labels.h"

#include <cmath>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/text_encoding.h"
#include "foundation/units.h"
#include "solar_system/annotations.h"
#include "solar_system/body_shapes.h"
#include "solar_system/oort_cloud.h"
#include "solar_system/satellites.h"

// Row numbers are indices into this vector, so removing or reordering entries would redirect the
// rows already handed out. Plans point at the texts stored here, and an append may move them: use
// a plan before creating more labels.
std::vector<label_record> label_list;
std::vector<marker_object> marker_list;
// Each query may be left empty. A minor planet then counts as not trans-Neptunian, as not major,
// or as fully opaque, depending on which one is absent.
minor_planet_annotation_queries minor_planet_queries;

namespace {

constexpr double ten_degrees = 0.17453292;

vec3d minus(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

bool valid_marker(int row) {
    return row >= 0 && static_cast<std::size_t>(row) < marker_list.size();
}

const std::string sun_english = "Sun";
const std::string sun_japanese = "{太陽|たいよう}";

}  // namespace

// Returns the new label's row. The reference is not checked and equal labels are not merged, so a
// second identical call adds a second row.
int create_label(const std::string& english, const std::string& japanese, const object_ref& ref,
                 int colour, float alpha, float size, float offset) {
    label_record r;
    r.ref = ref;
    r.colour = colour;
    r.alpha = alpha;
    r.size = size;
    r.offset = offset;
    r.english = english;
    r.japanese = japanese;
    label_list.push_back(std::move(r));
    return static_cast<int>(label_list.size()) - 1;
}

bool valid_label(int row) {
    return row >= 0 && static_cast<std::size_t>(row) < label_list.size();
}

int label_text_length(int row, bool english) {
    if (!valid_label(row)) return 0;
    const label_record& r = label_list[static_cast<std::size_t>(row)];
    return static_cast<int>(utf8_length(english ? r.english : r.japanese));
}

float label_size(int row) {
    return valid_label(row) ? label_list[static_cast<std::size_t>(row)].size : 0;
}

vec3d label_position(int row) {
    // A label may name another label; a chain that loops is cut after one pass over the list.
    std::size_t steps = 0;
    // A chain through n labels needs at most n passes, so this bound never cuts a valid one. A
    // single label that names itself is followed twice, then the loop ends.
    while (valid_label(row) && steps++ <= label_list.size()) {
        const object_ref& named = label_list[static_cast<std::size_t>(row)].ref;
        if (named.kind != object_label) return object_position(named);
        row = named.index;
    }
    // The origin stands in for an invalid row and for a chain that never reaches an object.
    return {};
}

double label_cull_radius_of(int row, const vec3d& camera) {
    if (!valid_label(row)) return default_cull_radius();
    const double d = length_vec3d(minus(label_position(row), camera));
    // Language 2 selects the English text, here and in plan_label, so the radius is computed for
    // the length of the text in use.
    return label_cull_radius(d, label_size(row), config.screen_z, config.screen_w,
                             label_text_length(row, config.ui_language == 2));
}

int create_asteroid_belt_marker() {
    const double au = parsecs_per_au;
    // One fixed point on the x axis, 2.5 au from the origin, stands for the whole belt.
    marker_list.push_back({{2.5 * au, 0, 0}, marker_asteroid_belt});
    return static_cast<int>(marker_list.size()) - 1;
}

vec3d marker_position(int row) {
    return valid_marker(row) ? marker_list[static_cast<std::size_t>(row)].position : vec3d{};
}

// The fades multiply, so two fades of 0.5 leave 0.25. The size given to the second one is the
// marker's own distance from the origin, which makes the fade depend on how large that distance
// looks from the camera.
float marker_label_alpha(int row, const view_state& view) {
    if (!valid_marker(row)) return 0;
    const marker_object& m = marker_list[static_cast<std::size_t>(row)];
    float a = 1;
    if (m.type == marker_asteroid_belt)
        a = fade_above_ratio(view.view_distance, 2.3 * parsecs_per_au);
    return a * apparent_size_fade(minus(m.position, view.effective_camera.position),
                                  length_vec3d(m.position), ten_degrees);
}

// An object's group needs both its display flag and the requested bit. Planets use group 0 except
// index 8, which shares group 3 with the trans-Neptunian minor planets; satellites use group 1 and
// other minor planets group 2. Where a group is set to selected only, satellites and minor planets
// must also be major.
bool annotation_switch_on(const object_ref& ref, int bit) {
    auto group_on = [&](int group) {
        return body_display_flag_set(group, body_flag_display) && body_display_flag_set(group, bit);
    };
    switch (ref.kind) {
        case object_planet:
            return group_on(ref.index == 8 ? 3 : 0);
        case object_satellite:
            if (!group_on(1)) return false;
            return !body_display_flag_set(1, body_flag_selected_only) ||
                   is_major_satellite(ref.index);
        case object_minor_planet: {
            const bool tno = minor_planet_queries.trans_neptunian &&
                             minor_planet_queries.trans_neptunian(ref.index);
            const int group = tno ? 3 : 2;
            if (!group_on(group)) return false;
            return !body_display_flag_set(group, body_flag_selected_only) ||
                   (minor_planet_queries.major && minor_planet_queries.major(ref.index));
        }
        case object_distance_circle: {
            const int bits = settings.scale_line_bits.load();
            // Circles ignore the requested bit and follow the scale line setting: the last one
            // shows for either of the two low bits, the others only for the first. A setting of 2
            // thus shows the last circle alone.
            return ref.index == distance_circle_count - 1 ? (bits & 0x03) != 0 : (bits & 0x01) != 0;
        }
        default:
            return true;
    }
}

// Answers from switches alone, without regard to distance; label_alpha supplies that part. The Sun
// needs only the name flag of group 0, while planets in that group also need its display flag.
bool label_visible(const object_ref& ref) {
    switch (ref.kind) {
        case object_sun:
            return body_display_flag_set(0, body_flag_name);
        case object_oort_cloud:
            return oort_cloud_shown.load() && body_display_flag_set(0, body_flag_name);
        case object_marker:
            // A stale or invalid marker row hides the label instead of falling through to the
            // default, which shows it.
            if (!valid_marker(ref.index)) return false;
            if (marker_list[static_cast<std::size_t>(ref.index)].type != marker_asteroid_belt)
                return true;
            return body_display_flag_set(2, body_flag_display) &&
                   body_display_flag_set(2, body_flag_name);
        case object_planet:
        case object_satellite:
        case object_minor_planet:
        case object_distance_circle:
            return annotation_switch_on(ref, body_flag_name);
        default:
            return true;
    }
}

float label_alpha(const object_ref& ref, const view_state& view) {
    const vec3d& camera = view.effective_camera.position;
    switch (ref.kind) {
        case object_sun:
            return sun_fade(view.view_distance);
        case object_planet:
            return planet_label_alpha(ref.index, camera);
        case object_satellite:
            return satellite_label_alpha(ref.index, camera);
        case object_minor_planet:
            return minor_planet_queries.label_alpha
                       ? minor_planet_queries.label_alpha(ref.index, view)
                       : 1.0f;
        case object_oort_cloud:
            // The first argument is the vector from the camera to the origin, where the cloud is
            // centred.
            return apparent_size_fade(minus(vec3d{}, camera), oort_cloud_radii.middle, ten_degrees);
        case object_marker:
            return marker_label_alpha(ref.index, view);
        case object_distance_circle:
            return distance_circle_alpha(ref.index, view);
        default:
            return 1;
    }
}

// The plan stays undrawn unless the row exists, the switches allow the label and its fade is at
// least 0.05. The caller's factor f scales the offset only, not the text.
label_plan plan_label(const view_state& view, int row, float f) {
    label_plan plan;
    if (!valid_label(row)) return plan;
    const label_record& r = label_list[static_cast<std::size_t>(row)];
    if (!label_visible(r.ref)) return plan;
    const float a = label_alpha(r.ref, view);
    // Written as a negation so that a fade that is not a number is rejected too. The label's own
    // alpha is not part of this test, so the final opacity can be below 0.05.
    if (!(a >= 0.05f)) return plan;
    // Magnified bodies need their labels pushed out by the same factor: an offset of 2 with f =
    // 0.5 and m = 10 gives 10. Satellite 0 shares the planets' factor, the Sun has its own, and
    // other objects keep 1.
    double m = 1;
    if (r.ref.kind == object_planet || (r.ref.kind == object_satellite && r.ref.index == 0))
        m = magnification_row()[0];
    else if (r.ref.kind == object_sun)
        m = magnification_row()[1];
    plan.drawn = true;
    plan.sun_system = r.ref.kind == object_sun;
    plan.offset = static_cast<float>(r.offset * f * m);
    plan.text_scale = view.text_size * r.size;
    plan.opacity = r.alpha * a;
    plan.colour = r.colour;
    // A pointer into the label table, not a copy.
    plan.text = view.language == 2 ? &r.english : &r.japanese;
    return plan;
}

// Returns how many parts were written, so out needs room for two and only that many may be read.
// Below 20 the Sun's name stands alone, above 80 the system's; between them both are drawn, and
// their alphas add up to the given one.
int sun_system_label_parts(double L, float alpha, sun_system_label_part out[2]) {
    if (L < 20) {
        out[0] = {true, alpha, 0};
        return 1;
    }
    if (L > 80) {
        out[0] = {false, alpha, 0};
        return 1;
    }
    // The blend is even in the logarithm of L: L = 40 is halfway from 20 to 80 by ratio, so c =
    // 0.5 and each part gets half the alpha.
    const float c =
        static_cast<float>((std::log(L) - std::log(20.0)) / (std::log(80.0) - std::log(20.0)));
    out[0] = {true, alpha * (1 - c), 0};
    out[1] = {false, alpha * c, 0.01f};
    return 2;
}

// The Sun's texts are the system's own; its stored label texts are not used.
const std::string& sun_system_text(bool sun, int language) {
    // Static storage keeps the returned references valid after the call.
    static const std::string solar_english = "Solar System";
    static const std::string solar_japanese = "{太陽系|たいようけい}";
    if (sun) return language == 2 ? sun_english : sun_japanese;
    return language == 2 ? solar_english : solar_japanese;
}
