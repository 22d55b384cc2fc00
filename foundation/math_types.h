#pragma once
// The small value types of 3-D math. Matrices are row-major and multiply column vectors,
// except mat4d, which is in OpenGL column-major order (element (r, c) at index 4c + r).

struct vec3f {
    float x = 0, y = 0, z = 0;
};

struct vec3d {
    double x = 0, y = 0, z = 0;
};

// w first; a unit quaternion is the rotation that takes body axes to world axes.
struct quatd {
    double w = 1, x = 0, y = 0, z = 0;
};

struct quatf {
    float w = 1, x = 0, y = 0, z = 0;
};

struct mat3d {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

struct mat3f {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

struct mat4d {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// left..top are the window edges on the near plane; the eye looks down -z.
struct view_frustum {
    float left = 0, bottom = 0, right = 0, top = 0, near = 0, far = 0;
};

struct bounding_box {
    bool empty = true;
    float min_x = 0, min_y = 0, min_z = 0;
    float max_x = 0, max_y = 0, max_z = 0;
};
