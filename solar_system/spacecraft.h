#pragma once
// The five spacecraft on their tabulated trajectories: Pioneer 10, Pioneer 11, Voyager I,
// Voyager II and Cassini (index 0..4), each with its trajectory file and one of three 3DS
// models.
//
// Locking: the positions are written by update_spacecraft_positions (the time hub) under
// scene_lock; the trajectories and models are filled once at start-up; the display switches
// are the atomic trajectory_shown settings (core/display_settings.h).
#include <string>
#include <vector>

#include "foundation/data_files.h"
#include "foundation/math_types.h"

struct model_3ds;
struct view_state;

// One dated heliocentric position, scene units (parsecs) once loaded.
struct trajectory_sample {
    double jd = 0;
    double x = 0, y = 0, z = 0;
};
using trajectory = std::vector<trajectory_sample>;

// ".pth": records of four little-endian doubles {JD, x, y, z in AU, ecliptic heliocentric},
// no header; reading stops at the first incomplete record, and a record with a value that is
// not a number is left out. False (the trajectory unchanged) when the file cannot be opened.
bool read_trajectory(const std::string& path, trajectory& samples);

// The interpolated position at jd: the first sample before the start, the last after the
// end, linear between the two samples around jd (ascending dates are assumed; two samples
// of one date give the first). The origin for an empty trajectory.
vec3d trajectory_position(const trajectory& samples, double jd);
// The first and the last sample's date; 0 for an empty trajectory.
double trajectory_start(const trajectory& samples);
double trajectory_end(const trajectory& samples);

struct spacecraft_name_pair {
    const char* english;
    const char* japanese;
};

// The data of craft k; k outside 0..4 gives craft 0's table row for names and an empty
// trajectory elsewhere.
spacecraft_name_pair spacecraft_names(int k);
const trajectory& spacecraft_trajectory(int k);
const model_3ds& spacecraft_model(int k);
// A craft whose trajectory file was missing has no samples: it is neither drawn nor a target.
bool spacecraft_has_trajectory(int k);
vec3d spacecraft_position(int k);
bool trajectory_display(int k);

// Start-up: the three models fitted to size 1 (Cassini with its own offset) and the five
// trajectories from the spacecraft directory. Missing files leave their parts empty.
void load_spacecraft();
void load_spacecraft_from(const directory_spec& directory);
// Replaces craft k's trajectory (the loader's step for one file; tests use it too).
void set_spacecraft_trajectory(int k, trajectory samples);

// Moves every spacecraft to its position at jd; called by the time hub.
void update_spacecraft_positions(double jd);

// The model's turn: its x, y and z axes go to the columns X, Y and A, with A the unit vector
// from the Earth to the craft (the model looks away from the Earth). When A lies along the
// ecliptic pole the x axis is taken from the x direction instead.
mat3d spacecraft_orientation(const vec3d& craft, const vec3d& earth);

// The trajectory's opacity for e = |P| / view distance: 0 below 0.015 (hidden), rising to
// 1 at 0.03.
float trajectory_alpha(double e);
// The squared apparent size of one model unit above which the model is drawn.
constexpr double model_visible_q = 7.607716e-7;
// The label's opacity (0: no label), from e and the model's q, as the trajectory is shown.
float spacecraft_label_alpha(bool trajectory_shown, double e, double q);

// Drawn in the frame: the trajectories in both depth layers, the models in the near one.
void draw_spacecraft_trajectories(const view_state& state);
void draw_spacecraft_models(const view_state& state);
