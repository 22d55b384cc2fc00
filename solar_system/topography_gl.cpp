// Drawing the relief: tiles facing the eye and inside the view volume, each at the level its
// apparent size calls for.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "core/display_settings.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "solar_system/topography.h"

namespace {

// A level of n columns has n + 1 points across, and one more on each side serves the normals at
// the tile edges, hence n + 3.
constexpr int extended = topography_max_cells + 3;

// Shared buffers for every tile drawn: the extended grid's points and the drawn points' normals.
std::vector<vec3f> points(static_cast<std::size_t>(extended * extended));
// Normals exist just for the drawn points, so there is no border here. Each tile overwrites both
// buffers and must be drawn before the next one is built.
std::vector<vec3f> normals(static_cast<std::size_t>((topography_max_cells + 1) *
                                                    (topography_max_cells + 1)));

// The matrix is column-major, as OpenGL returns it, so the translation sits in m[12] to m[14].
vec3f eye_point(const double m[16], const vec3f& p) {
    return {static_cast<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
            static_cast<float>(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
            static_cast<float>(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14])};
}

// Without the translation, but with the matrix's scale: good for the sign of a dot product, not as
// a unit vector.
vec3f eye_direction(const double m[16], const vec3f& p) {
    return {static_cast<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z),
            static_cast<float>(m[1] * p.x + m[5] * p.y + m[9] * p.z),
            static_cast<float>(m[2] * p.x + m[6] * p.y + m[10] * p.z)};
}

float dot(const vec3f& a, const vec3f& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vec3f unit(const vec3f& v) {
    const float n = std::sqrt(dot(v, v));
    // A zero vector comes back unchanged instead of turning into NaN.
    return n > 0 ? vec3f{v.x / n, v.y / n, v.z / n} : v;
}

// Facing away or wholly outside one side of the view volume.
bool tile_hidden(const topography_tile& t, const double m[16], const view_frustum& frustum) {
    bool facing = false;
    // Starts with all bits set, and each corner clears the sides it is not beyond. Outcodes 1 and
    // 3 leave 1, so the tile is hidden; 1 and 2 leave 0, so it is kept.
    int outside = ~0;
    for (const vec3f& c : t.corners) {
        const vec3f p = eye_point(m, c);
        const vec3f n = eye_direction(m, c);
        // A corner of the sphere also serves as its own outward direction. The eye is at the
        // origin, so a negative product means the corner faces it, and one such corner keeps the
        // tile.
        if (dot(n, p) < 0) facing = true;
        outside &= frustum_outcode(frustum, -p.z, p.x, p.y);
    }
    return !facing || outside != 0;
}

// Fills the shared buffers for one level. Rows and columns run from -1 to one past the last,
// stored one place up, with the level's own width w as the stride.
void build_level(const topography_level& l, float k) {
    const int w = l.columns + 3;
    for (int r = -1; r <= l.rows + 1; ++r) {
        const float sc = l.row_sin[static_cast<std::size_t>(r + 1)];
        const float cc = l.row_cos[static_cast<std::size_t>(r + 1)];
        for (int c = -1; c <= l.columns + 1; ++c) {
            // Height becomes a factor on the unit sphere: k = 0.001 and a height of 8 give a
            // radius of 1.008.
            const float s = k * l.at(r, c) + 1;
            points[static_cast<std::size_t>((r + 1) * w + c + 1)] = {
                sc * l.column_cos[static_cast<std::size_t>(c + 1)] * s,
                sc * l.column_sin[static_cast<std::size_t>(c + 1)] * s, cc * s};
        }
    }
    // Adds the sines of the border row and the first drawn row. If just the border row lies on the
    // pole, the drawn row's sine keeps the sum above the limit.
    const bool north_pole = l.row_sin[0] + l.row_sin[1] < 0.0f + 1e-6f;
    const std::size_t n = l.row_sin.size();
    const bool south_pole = l.row_sin[n - 1] + l.row_sin[n - 2] < 0.0f + 1e-6f;
    auto at = [&](int r, int c) -> const vec3f& {
        return points[static_cast<std::size_t>((r + 1) * w + c + 1)];
    };
    for (int r = 0; r <= l.rows; ++r)
        for (int c = 0; c <= l.columns; ++c) {
            vec3f& out = normals[static_cast<std::size_t>(r * (l.columns + 1) + c)];
            // All columns meet on the axis here, so the cross product below would have no usable
            // direction.
            if ((r == 0 && north_pole) || (r == l.rows && south_pole)) {
                out = unit(at(r, c));
                continue;
            }
            const vec3f a = at(r, c + 1), b = at(r, c - 1), d = at(r + 1, c), e = at(r - 1, c);
            const vec3f along_row{a.x - b.x, a.y - b.y, a.z - b.z};
            const vec3f along_column{d.x - e.x, d.y - e.y, d.z - e.z};
            const vec3f x{along_row.y * along_column.z - along_row.z * along_column.y,
                          along_row.z * along_column.x - along_row.x * along_column.z,
                          along_row.x * along_column.y - along_row.y * along_column.x};
            const vec3f u = unit(x);
            // East cross south points into the body, so the sign is turned to face outwards.
            out = {-u.x, -u.y, -u.z};
        }
}

// Needs build_level to have run for this same level. Points are read past their border, normals
// without one, so the two strides differ.
void draw_level(const topography_level& l) {
    const int w = l.columns + 3;
    const float du = (l.u_east - l.u_west) / l.columns;
    const float dv = (l.v_south - l.v_north) / l.rows;
    for (int r = 0; r < l.rows; ++r) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int c = 0; c <= l.columns; ++c) {
            for (int q = r; q <= r + 1; ++q) {
                const vec3f& n = normals[static_cast<std::size_t>(q * (l.columns + 1) + c)];
                const vec3f& p = points[static_cast<std::size_t>((q + 1) * w + c + 1)];
                glNormal3f(n.x, n.y, n.z);
                glTexCoord2f(l.u_west + c * du, l.v_north + q * dv);
                glVertex3f(p.x, p.y, p.z);
            }
        }
        glEnd();
    }
}

void draw_plain(const topography_map& map) {
    glPushMatrix();
    glRotatef(map.rotation, 0, 0, 1);
    draw_sphere(false);
    glPopMatrix();
}

}  // namespace

void draw_topography(topography_map& map, const view_frustum& frustum) {
    // Saves the enables and the texture binding changed below; each way out has to pop them.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    if (map.tiles.empty()) {
        draw_plain(map);
        glPopAttrib();
        return;
    }
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const double d2 = m[12] * m[12] + m[13] * m[13] + m[14] * m[14];
    // Squared length of the first column, which stands for the scale on all axes, so the scaling
    // must be uniform.
    const double s2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    const int mode = topography_draw_mode(d2, s2);
    if (mode == 1) draw_plain(map);
    if (mode != 2) {
        glPopAttrib();
        return;
    }
    const bool moving = settings.moving_frame.load();
    // Read once per call, so neighbouring tiles share one height scale and their edges agree.
    const float k = map.exaggeration.load() / map.radius;
    GLint bound_before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_before);
    unsigned bound = static_cast<unsigned>(bound_before);
    // Without a default of its own the relief keeps the body texture the drawer bound.
    const unsigned fallback = map.default_texture != 0 ? map.default_texture : bound;
    for (const topography_tile& t : map.tiles) {
        if (tile_hidden(t, m, frustum)) continue;
        const vec3f c = eye_point(m, t.centre);
        const double centre2 = double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z;
        // Squared apparent size, which saves a root: scale 1, angular size 0.1 and distance 2 give
        // 0.01 / 4 = 0.0025.
        const double size = s2 * double(t.angular_size) * t.angular_size / centre2;
        const int w = topography_level_for(size, t.last_level, moving);
        const topography_level& l = t.levels[static_cast<std::size_t>(w)];
        const unsigned texture = l.texture != 0 ? l.texture : fallback;
        if (texture != bound) {
            glBindTexture(GL_TEXTURE_2D, texture);
            bound = texture;
        }
        build_level(l, k);
        draw_level(l);
    }
    glPopAttrib();
}

void draw_topography(int body, const view_frustum& frustum) {
    draw_topography(topography_of(body), frustum);
}
