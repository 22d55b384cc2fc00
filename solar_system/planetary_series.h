#pragma once
// The optional planetary series file "cf96.dat" and its evaluation.
//
// Each body's time span is cut into equal intervals; per interval and axis the position is a
// polynomial in x (-1..1 across the interval) plus Poisson terms x^p (C cos(w tau) + S sin(w tau)),
// tau in days from the interval's midpoint, all in units of 1e-10 AU.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math_types.h"

// Limits a file must respect; the reader rejects a file beyond them.
constexpr int cf96_max_powers = 10;         // pmax + 1
constexpr int cf96_max_block_values = 300;  // f64 values in one block

struct cf96_axis {
    std::vector<double> polynomial;            // coefficient of x^0 first
    std::vector<std::vector<double>> cosines;  // per power p, one per frequency of that power
    std::vector<std::vector<double>> sines;
};

struct cf96_interval {
    cf96_axis axes[3];  // x, y, z
};

struct cf96_body {
    double t0 = 0;  // Julian date at which the first interval begins
    double dt = 0;  // interval length, days
    int pmax = 0;   // highest power of the Poisson terms
    int unused = 0;
    std::vector<std::vector<double>> frequencies;  // per power p, radians per day
    std::vector<cf96_interval> intervals;
    // False when a value of the body is not a finite number: its positions then come from the
    // elements, as for a date outside the series.
    bool usable = true;
};

// Parses a whole file image. False (and `bodies` empty) for a wrong magic, a file that ends early,
// a negative count, a count beyond the limits, unequal axis shapes or a non-positive interval
// length.
bool parse_cf96(const std::vector<std::uint8_t>& bytes, std::vector<cf96_body>& bodies);

// The file image of a series, in the layout parse_cf96 reads.
std::vector<std::uint8_t> serialise_cf96(const std::vector<cf96_body>& bodies);

// One body at a Julian date, in AU. Dates outside the span extrapolate the first or last interval.
vec3d cf96_evaluate(const cf96_body& body, double jd);

// Reads the series; false when the file cannot be opened (the series stays as it was) or is not
// a valid series file (the series is then not loaded).
bool read_cf96(const std::string& path);

// Whether the last read_cf96 that opened a file loaded it; the number of bodies it holds.
bool cf96_loaded();
int cf96_body_count();

// Body i (0 Mercury .. 8 Pluto, 2 the Earth-Moon barycentre) at a Julian date, in AU on the
// series' equatorial axes. False, with a zero vector, when the series does not hold the body.
bool cf96_position(int body, double jd, vec3d& position_au);
