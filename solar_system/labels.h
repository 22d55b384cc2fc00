#pragma once
// On-screen labels of scene objects, the invisible markers that anchor some of them, and the
// display and fade tests by object kind that labels and orbit lines share.
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "solar_system/scene_objects.h"

struct view_state;

struct label_record {
    object_ref ref;    // what the label names; its position is the label's anchor
    int colour = 0;    // [Color] row
    float alpha = 1;   // base opacity
    float size = 1;    // text size factor
    float offset = 0;  // text's distance from the anchor, parsecs
    std::string english;
    std::string japanese;  // may carry ruby readings
};

// Appended to at start-up, never shrunk; a label is referred to by its row.
extern std::vector<label_record> label_list;

// Appends a label and returns its row.
int create_label(const std::string& english, const std::string& japanese, const object_ref& ref,
                 int colour, float alpha, float size, float offset);
bool valid_label(int row);
// Characters (not bytes) of the English or the Japanese text; 0 for a row that does not exist.
int label_text_length(int row, bool english);
float label_size(int row);
// Where the named object is; the origin for a row that does not exist.
vec3d label_position(int row);

// Markers draw nothing; they carry a label. Type 4 is the asteroid belt.
constexpr int marker_asteroid_belt = 4;
struct marker_object {
    vec3d position;  // parsecs
    int type = 0;
};
extern std::vector<marker_object> marker_list;

// Appends the asteroid belt's marker at (2.5 AU, 0, 0) and returns its row.
int create_asteroid_belt_marker();
vec3d marker_position(int row);
// The belt's label waits until the view is past 2.3 AU; every marker's label fades once the
// marker's distance from the Sun looks smaller than 10 degrees.
float marker_label_alpha(int row, const view_state& view);

// What only the minor-planet table knows; the minor planets fill these in when they load.
// Unset entries count a row as an asteroid, not major, fully opaque, and leave its orbit empty.
struct orbit_line;
struct minor_planet_annotation_queries {
    bool (*trans_neptunian)(int row) = nullptr;
    bool (*major)(int row) = nullptr;
    float (*label_alpha)(int row, const view_state& view) = nullptr;
    float (*orbit_alpha)(int row, const view_state& view) = nullptr;
    void (*build_orbit_points)(orbit_line& line) = nullptr;
};
extern minor_planet_annotation_queries minor_planet_queries;

// Whether a body of ref's kind passes its display group's switches for one more bit (name or
// orbit): Pluto and trans-Neptunian rows use group 3; with "selected objects only" a satellite
// must be a major one and a minor planet must carry its major flag. Distance circles follow
// the scale-lines setting instead: the outermost with bit 0 or 1, the others with bit 0.
bool annotation_switch_on(const object_ref& ref, int bit);

// Display test of the object a label names, and its fade.
bool label_visible(const object_ref& ref);
float label_alpha(const object_ref& ref, const view_state& view);

// Everything draw_label decides before it touches GL.
struct label_plan {
    bool drawn = false;
    bool sun_system = false;  // drawn as the Sun / Solar System pair
    float offset = 0;         // place_label's offset, before the camera scale
    float text_scale = 0;
    float opacity = 0;
    int colour = 0;
    const std::string* text = nullptr;
};
// f is the far-layer size factor. The stored offset already carries the magnification of the
// time of creation and is multiplied by the one in force here again (only the planets and the
// Moon, and the Sun by its own column).
label_plan plan_label(const view_state& view, int row, float f);

// The Sun's label turns into the Solar System's between 20 and 80 pc, in log distance.
struct sun_system_label_part {
    bool sun = true;  // the Sun's name, else "Solar System"
    float alpha = 0;
    float z_shift = 0;
};
// One or two parts; count gives how many of out are used.
int sun_system_label_parts(double view_distance, float alpha, sun_system_label_part out[2]);

// "Sun" or "Solar System" in the language (2 English, else Japanese).
const std::string& sun_system_text(bool sun, int language);

// The culling radius of a label seen from camera: its text's extent at that distance.
double label_cull_radius_of(int row, const vec3d& camera);

// Draws one label (kind 12 of the object list) at position relative to the camera.
void draw_label(const view_state& view, int row, const vec3d& position, float depth_bias,
                float size_factor);
void draw_sun_system_label(const view_state& view, float alpha);
