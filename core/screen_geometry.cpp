/*
 * Holds the screen's pose as an orientation, a translation and a matching pair of matrices, reads
 * the text files that set it, and computes view frustums. set_screen_pose rebuilds both matrices,
 * while set_screen_translation replaces only their last columns; changes must go through these two
 * to keep the four values in step. set_view_angle chooses the eye axis along which set_eye and
 * set_eye_shift later move, so it comes first: called afterwards, it overwrites their translation.
 * All of this is file-level state with no locking here.
 */
#include "core/screen_geometry.h"

#include <cctype>
#include <cmath>
#include <string>

#include "core/configuration.h"
#include "foundation/math3d.h"
#include "platform/ini_file.h"

quatd start_orientation;

namespace {

// The screen files give angles in degrees converted with this value of pi.
constexpr double screen_file_degree = 3.14159265 / 180.0;

quatd orientation_now;
vec3d translation_now;
mat4d forward_matrix;
mat4d inverse_matrix;
vec3d eye_axis_now{1, 0, 0};
float separation_now = 6.4f;
bool fixed_frustums_given = false;
view_frustum near_fixed;
view_frustum far_fixed;

double length(const quatd& q) {
    return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

// Matrices are stored column by column, so column 3, the translation, is elements 12 to 14. The
// bottom row is not touched.
void set_column(mat4d& m, int column, const vec3d& v) {
    m.m[4 * column + 0] = v.x;
    m.m[4 * column + 1] = v.y;
    m.m[4 * column + 2] = v.z;
}

vec3d column_of(const mat4d& m, int column) {
    return {m.m[4 * column + 0], m.m[4 * column + 1], m.m[4 * column + 2]};
}

// The inverse's translation: -(R^-1 t), each row of R^-1 being a column of R.
void update_inverse_translation() {
    set_column(inverse_matrix, 3,
               {-dot_vec3d(translation_now, column_of(forward_matrix, 0)),
                -dot_vec3d(translation_now, column_of(forward_matrix, 1)),
                -dot_vec3d(translation_now, column_of(forward_matrix, 2))});
}

// Steps through a screen file as the formatted reads of its format do: words separated by white
// space, numbers converted from the current position.
struct word_reader {
    // Only a view, so the text must outlive the reader.
    std::string_view text;
    std::size_t pos = 0;

    void skip_space() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    bool next_word(std::string_view& word) {
        skip_space();
        if (pos >= text.size()) return false;
        const std::size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        word = text.substr(start, pos - start);
        return true;
    }
    // Converts count numbers; stops at the first that does not convert (what was read stays
    // consumed). Only finite numbers count as converted.
    bool numbers(float* out, int count) {
        // On failure out may be partly filled and must be discarded. After "Translate 1 2 x" the 1
        // and 2 are gone, and x is read as the next word.
        for (int i = 0; i < count; ++i) {
            std::size_t used = 0;
            const auto value = parse_c_float(text.substr(pos), &used);
            if (!value) return false;
            pos += used;
            if (!std::isfinite(*value)) return false;
            out[i] = *value;
        }
        return true;
    }
};

// The input order is left, right, bottom, top but the result's is left, bottom, right, top, hence
// the swapped indexes. Sizes shrink from the distance d to the near plane: with d 100 and near 1,
// a left of -50 becomes -0.5.
view_frustum scaled_frustum(const float v[4], float near_plane, float far_plane, float d) {
    const float g = near_plane / d;
    return {g * v[0], g * v[2], g * v[1], g * v[3], near_plane, far_plane};
}

}  // namespace

void read_camera_config_text(std::string_view text) {
    quatd orientation;
    vec3d translation;
    word_reader reader{text};
    std::string_view word;
    while (reader.next_word(word)) {
        if (word == "Translate") {
            float v[3];
            // A later Translate replaces an earlier one, whereas Rotate lines accumulate.
            if (reader.numbers(v, 3)) translation = {100.0 * v[0], 100.0 * v[1], 100.0 * v[2]};
        } else if (word == "Rotate") {
            float v[4];
            if (!reader.numbers(v, 4)) continue;
            const double axis =
                std::sqrt(double(v[1]) * v[1] + double(v[2]) * v[2] + double(v[3]) * v[3]);
            // An axis has no length to turn about when it is zero; a long one must not add turn.
            if (!(axis > 0) || !std::isfinite(axis)) continue;
            const quatd r = quatd_from_axis_angle(v[0] * screen_file_degree,
                                                  {v[1] / axis, v[2] / axis, v[3] / axis});
            // The new rotation goes on the left of the product, so the order of Rotate lines
            // matters.
            orientation = quatd_mul(r, orientation);
        } else if (word == "Frustum") {
            float v[6];  // left right bottom top distance (and an unused sixth)
            if (!reader.numbers(v, 6)) continue;
            // A zero distance or an empty side makes no view volume.
            if (!(v[4] > 0) || v[0] == v[1] || v[2] == v[3]) continue;
            // Both volumes come from the same window and meet at mid_z. The planes are read from
            // config now, so config must be filled in first, and later changes to it do not reach
            // these frustums.
            near_fixed = scaled_frustum(v, config.near_z, config.mid_z, v[4]);
            far_fixed = scaled_frustum(v, config.mid_z, config.far_z, v[4]);
            fixed_frustums_given = true;
        }
        // Offset, Scale, Lens and every other word are skipped.
    }
    const double n = length(orientation);
    if (n > 0 && std::isfinite(n)) {
        orientation = {orientation.w / n, orientation.x / n, orientation.y / n, orientation.z / n};
    } else {
        orientation = quatd{};
    }
    // Runs even if no word was recognised, so an empty text resets the pose to the defaults; fixed
    // frustums from an earlier read stay.
    set_screen_pose(orientation, translation);
}

// Reads from the current position to the end and leaves the file open for the caller to close.
bool read_camera_config(std::FILE* file) {
    if (!file) return false;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    read_camera_config_text(text);
    return true;
}

// The text must begin with w, x, y, z within its first 4096 bytes. They are normalised, so "2 0 0
// 0" is stored as 1 0 0 0. On failure start_orientation keeps its old value.
bool read_base_orientation(std::FILE* file) {
    if (!file) return false;
    char buffer[4096];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    word_reader reader{std::string_view(buffer, n)};
    float v[4];
    if (!reader.numbers(v, 4)) return false;
    const quatd q{v[0], v[1], v[2], v[3]};
    const double len = length(q);
    if (!(len > 0) || !std::isfinite(len)) return false;
    start_orientation = {q.w / len, q.x / len, q.y / len, q.z / len};
    return true;
}

void set_screen_pose(const quatd& orientation, const vec3d& translation) {
    orientation_now = orientation;
    translation_now = translation;
    const mat3d r = quatd_to_mat3d(orientation);
    forward_matrix = mat4d{};
    inverse_matrix = mat4d{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            forward_matrix.m[4 * column + row] = r.m[row][column];
            // Swapped indexes give the transpose, which is the inverse only for a pure rotation,
            // so the orientation has to be of unit length.
            inverse_matrix.m[4 * column + row] = r.m[column][row];
        }
    set_column(forward_matrix, 3, translation);
    update_inverse_translation();
}

void set_screen_translation(const vec3d& translation) {
    translation_now = translation;
    set_column(forward_matrix, 3, translation);
    update_inverse_translation();
}

void set_view_angle(float angle_degrees, float offset) {
    const quatd q = quatd_from_axis_angle(-angle_degrees * screen_file_degree, {0, 1, 0});
    const mat3d r = quatd_to_mat3d(q);
    // The first column is where the rotation takes the x axis, so the eye offset follows the
    // turned screen.
    eye_axis_now = {r.m[0][0], r.m[1][0], r.m[2][0]};
    set_screen_pose(q, scale_vec3d(eye_axis_now, offset));
}

// The eyes lie half the separation to either side: 6.4 gives -3.2 for 'L' and 3.2 for 'R'. Any
// other letter means the centre, 0.
void set_eye(char letter, float separation) {
    separation_now = separation;
    float offset = 0.0f;
    if (letter == 'L') offset = -separation / 2;
    if (letter == 'R') offset = separation / 2;
    set_screen_translation(scale_vec3d(eye_axis_now, offset));
    config.eye_offset = offset;
}

// Moves the pose only; separation_now and config.eye_offset keep their values.
void set_eye_shift(float distance) {
    set_screen_translation(scale_vec3d(eye_axis_now, distance));
}

// Covers translation, separation and offset, not orientation or eye axis, so restore_eye_setup
// cannot undo a set_view_angle made in between.
eye_setup save_eye_setup() {
    return {translation_now, separation_now, config.eye_offset};
}

void restore_eye_setup(const eye_setup& setup) {
    separation_now = setup.separation;
    config.eye_offset = setup.offset;
    set_screen_translation(setup.translation);
}

// The shorter side spans config.screen_w and the other grows with the aspect. For 1600 by 800 with
// screen_w 200, left is -200 and bottom -100; with screen_z 100, near 1 and eye offset 3, the
// result runs from -2.03 to 1.97 across. Sizes of 0 or less count as 1, but screen_z is a divisor
// and must not be 0.
view_frustum compute_eye_frustum(int width, int height, float near_plane, float far_plane,
                                 float eye_offset) {
    const float w = static_cast<float>(width > 0 ? width : 1);
    const float h = static_cast<float>(height > 0 ? height : 1);
    const float half = config.screen_w / 2;
    float left, bottom;
    if (h < w) {
        left = -half * w / h;
        bottom = -half;
    } else {
        left = -half;
        bottom = -half * h / w;
    }
    const float right = -left, top = -bottom;
    const float u = near_plane / config.screen_z;
    return {(left - eye_offset) * u,
            bottom * u,
            (right - eye_offset) * u,
            top * u,
            near_plane,
            far_plane};
}

quatd base_orientation() {
    return start_orientation;
}
void set_base_orientation(const quatd& orientation) {
    start_orientation = orientation;
}
quatd screen_orientation() {
    return orientation_now;
}
vec3d screen_translation() {
    return translation_now;
}
vec3d eye_axis() {
    return eye_axis_now;
}
float eye_separation() {
    return separation_now;
}
bool custom_frustum_enabled() {
    return fixed_frustums_given;
}
view_frustum fixed_near_frustum() {
    return near_fixed;
}
view_frustum fixed_far_frustum() {
    return far_fixed;
}
mat4d screen_matrix() {
    return inverse_matrix;
}
mat4d forward_screen_matrix() {
    return forward_matrix;
}
// The inverse's translation is where it takes the origin.
vec3d reference_eye_point() {
    return column_of(inverse_matrix, 3);
}
vec3d screen_up_axis() {
    return column_of(inverse_matrix, 1);
}

void reset_screen_geometry() {
    start_orientation = quatd{};
    eye_axis_now = {1, 0, 0};
    separation_now = 6.4f;
    fixed_frustums_given = false;
    near_fixed = far_fixed = view_frustum{};
    // Rebuilds the matrices along with the pose. config.eye_offset is not reset here.
    set_screen_pose(quatd{}, vec3d{});
}
