#pragma once
// Fitting the planetary series file from the analytical theories, and checking the result.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/math_types.h"
#include "solar_system/planetary_series.h"
#include "solar_system/planetary_theories.h"

// Interval length and polynomial size of one body's fit.
struct cf96_fit_plan {
    double interval_days = 0;
    int coefficients = 0;
};

// Plans chosen so that every body stays within 1e-7 AU of its theory.
cf96_fit_plan default_cf96_fit_plan(int body);

// Fits a body over [first_jd, last_jd] (the last interval may run past last_jd): per interval a
// Chebyshev least-squares fit at Chebyshev nodes, stored as power coefficients in 1e-10 AU, with
// no Poisson terms. `threads` workers share the intervals.
cf96_body fit_cf96_body(const std::function<vec3d(double)>& position_au, double first_jd,
                        double last_jd, const cf96_fit_plan& plan, int threads);

struct cf96_build_options {
    double first_jd = 2415020.5;
    double last_jd = 2487980.5;
    cf96_fit_plan plans[planet_source_bodies] = {};  // zero interval length: the default plan
    int check_dates = 2000;                          // random dates per body for the check
    double tolerance_au = 1e-7;
    std::uint32_t seed = 20250101;
    int threads = 4;
};

// Loads the theories from a directory of VSOP87 version B text files ("mercury.L0.vsop" ..),
// with "moonLR.dat" and "moonB.dat" when present (else a built-in lunar series).
bool load_planet_source(const std::string& directory, planet_source& source, std::string& log);

// Builds the file: fits every body, writes it, reads it back with read_cf96 and compares it with
// the theories at random dates. On failure `output` is not written (a file already there stays).
// `log` tells what was done and the largest error of each body.
bool build_cf96(const std::string& output, const std::string& source_directory,
                const cf96_build_options& options, std::string& log);
