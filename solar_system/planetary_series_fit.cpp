/*
 * Produces a series file by fitting polynomials to planet positions from a VSOP87 and lunar
 * source. build_cf96 loads the source, fits each body interval by interval on several threads,
 * writes a temporary file and reads it back through the normal reader. It then compares the result
 * with the source at the ends of the span and at random dates, and renames the file only if each
 * body stays within the tolerance. Progress and failures are appended to the log.
 */
#include "solar_system/planetary_series_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

const char* const body_names[planet_source_bodies] = {"Mercury", "Venus",   "Earth-Moon barycentre",
                                                      "Mars",    "Jupiter", "Saturn",
                                                      "Uranus",  "Neptune", "Pluto"};

// Power-basis coefficients of the Chebyshev polynomials T_0 .. T_{n-1}.
std::vector<std::vector<double>> chebyshev_power_table(int n) {
    std::vector<std::vector<double>> t(n, std::vector<double>(n, 0.0));
    if (n > 0) t[0][0] = 1;
    if (n > 1) t[1][1] = 1;
    for (int k = 2; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
            // The recurrence T_k = 2x T_(k-1) - T_(k-2); multiplying by x moves each coefficient
            // up one place. For k = 2 this gives {-1, 0, 2}, that is 2x^2 - 1.
            double v = -t[k - 2][i];
            if (i > 0) v += 2 * t[k - 1][i - 1];
            t[k][i] = v;
        }
    }
    return t;
}

// Fits one interval: samples the position at Chebyshev nodes, forms the Chebyshev coefficients of
// each axis from those samples, and rewrites them as the plain powers of x that cf96_evaluate
// sums.
void fit_interval(const std::function<vec3d(double)>& position_au, double start, double dt, int n,
                  const std::vector<std::vector<double>>& powers, cf96_interval& interval) {
    // Half again as many nodes as coefficients: the discrete Chebyshev sums are then the
    // least-squares fit at those nodes.
    const int nodes = n + n / 2 + 1;
    std::vector<double> node_x(nodes);
    std::vector<vec3d> values(nodes);
    for (int k = 0; k < nodes; ++k) {
        node_x[k] = std::cos(std::numbers::pi * (k + 0.5) / nodes);
        // Maps x = -1 to the start and x = 1 to the end of the interval, the inverse of the
        // mapping in cf96_evaluate. The nodes lie strictly inside, so the ends are not sampled.
        values[k] = position_au(start + (node_x[k] + 1) * dt / 2);
    }
    for (int a = 0; a < 3; ++a) {
        std::vector<double> chebyshev(n, 0.0);
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int k = 0; k < nodes; ++k) {
                const double v = a == 0 ? values[k].x : (a == 1 ? values[k].y : values[k].z);
                sum += v * std::cos(j * std::numbers::pi * (k + 0.5) / nodes);
            }
            // The squared cosines sum to the node count for j = 0 and to half of it for the other
            // j, hence the factor 2.
            chebyshev[j] = sum * (j == 0 ? 1.0 : 2.0) / nodes;
        }
        cf96_axis& axis = interval.axes[a];
        axis.polynomial.assign(n, 0.0);
        // T_j has no power above j, so i stops there. The factor 1e10 turns AU into the file's
        // unit.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i) axis.polynomial[i] += chebyshev[j] * powers[j][i] * 1e10;
        // The fit has no Poisson terms; empty lists make the writer store m = 0.
        axis.cosines.clear();
        axis.sines.clear();
    }
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because a failure to flush buffered data shows only then.
    file.close();
    return !file.fail();
}

}  // namespace

cf96_fit_plan default_cf96_fit_plan(int body) {
    static const cf96_fit_plan plans[planet_source_bodies] = {
        {16, 14}, {32, 12}, {16, 12}, {32, 12}, {64, 10}, {32, 10}, {32, 10}, {32, 10}, {256, 10},
    };
    return body >= 0 && body < planet_source_bodies ? plans[body] : cf96_fit_plan{};
}

cf96_body fit_cf96_body(const std::function<vec3d(double)>& position_au, double first_jd,
                        double last_jd, const cf96_fit_plan& plan, int threads) {
    cf96_body body;
    body.t0 = first_jd;
    body.dt = plan.interval_days;
    body.pmax = 0;
    body.frequencies.assign(1, {});
    // No intervals for a length that cannot cut the span (the reader refuses such a body).
    if (!(plan.interval_days > 0) || !std::isfinite(plan.interval_days) || !(last_jd >= first_jd))
        return body;
    // More coefficients than the block limit would make a file that the reader rejects.
    const int n = std::clamp(plan.coefficients, 1, cf96_max_block_values);
    // Rounded up, so the last interval can reach past last_jd and the source is sampled there too:
    // 100 days cut by 16 gives 7 intervals, or 112 days. Equal dates still give one.
    const auto count = static_cast<std::size_t>(
        std::max(1.0, std::ceil((last_jd - first_jd) / plan.interval_days)));
    body.intervals.resize(count);
    const auto powers = chebyshev_power_table(n);

    const int workers = std::clamp(threads, 1, 64);
    // Worker w takes intervals w, w + workers and so on; of four workers, number 1 takes 1, 5, 9.
    // Each writes just its own elements of the already sized vector, so no lock is needed, but
    // position_au must allow concurrent calls.
    auto work = [&](int w) {
        for (std::size_t i = w; i < count; i += workers)
            fit_interval(position_au, first_jd + static_cast<double>(i) * body.dt, body.dt, n,
                         powers, body.intervals[i]);
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(work, w);
    // The calling thread does share 0 itself, so one worker starts no thread.
    work(0);
    for (std::thread& t : pool) t.join();
    return body;
}

// All eight planet files are required and must be of the expected version; the lunar tables are
// optional. On failure the source may be partly filled.
bool load_planet_source(const std::string& directory, planet_source& source, std::string& log) {
    for (int i = 0; i < 8; ++i) {
        std::string error;
        if (!read_vsop87_body(directory, vsop87_file_name(i), source.planets[i], error)) {
            log += error + "\n";
            return false;
        }
    }
    // Version B (ecliptic of J2000) has the Earth's mean motion 6283.0758 rad per millennium as
    // its constant L1 term; version D (ecliptic of date) adds precession and reads 6283.3197.
    const auto& earth_l = source.planets[2].variables[0];
    // A term with c = 0 does not vary with time and contributes a cos(b). Without an L1 series the
    // rate stays 0 and fails the test below.
    double earth_rate = 0;
    if (earth_l.size() > 1)
        for (const vsop87_term& term : earth_l[1])
            if (term.c == 0) earth_rate += term.a * std::cos(term.b);
    // The two versions differ by about 0.244, so a margin of 0.05 tells them apart.
    if (std::abs(earth_rate - 6283.0758) > 0.05) {
        log += "the series are not VSOP87 version B (Earth mean motion " +
               std::to_string(earth_rate) + " rad per millennium, 6283.0758 expected)\n";
        return false;
    }
    std::string error;
    if (read_lunar_series(directory, source.moon, error)) {
        log += "Moon: lunar tables of " + directory + "\n";
    } else {
        source.moon = built_in_lunar_series();
        log += "Moon: built-in lunar series (" + error + ")\n";
    }
    return true;
}

bool build_cf96(const std::string& output, const std::string& source_directory,
                const cf96_build_options& options, std::string& log) {
    if (!(options.last_jd > options.first_jd)) {
        log += "the span is empty\n";
        return false;
    }
    planet_source source;
    if (!load_planet_source(source_directory, source, log)) return false;

    std::vector<cf96_body> bodies;
    for (int b = 0; b < planet_source_bodies; ++b) {
        // A plan without a positive interval length means the default for that body.
        cf96_fit_plan plan =
            options.plans[b].interval_days > 0 ? options.plans[b] : default_cf96_fit_plan(b);
        auto position = [&source, b](double jd) { return planet_source_position(source, b, jd); };
        bodies.push_back(
            fit_cf96_body(position, options.first_jd, options.last_jd, plan, options.threads));
    }

    // Written beside the output and moved into place only once it has passed the check.
    const std::string temporary = output + ".part";
    if (!write_file(temporary, serialise_cf96(bodies))) {
        std::remove(temporary.c_str());
        log += "cannot write " + temporary + "\n";
        return false;
    }
    // Reading back replaces the series this process held, so cf96_position below evaluates the
    // written file and not the bodies in memory.
    if (!read_cf96(temporary) || cf96_body_count() != planet_source_bodies) {
        std::remove(temporary.c_str());
        log += "the written file does not read back\n";
        return false;
    }

    std::mt19937 random(options.seed);
    std::uniform_real_distribution<double> date(options.first_jd, options.last_jd);
    bool within = true;
    for (int b = 0; b < planet_source_bodies; ++b) {
        double worst = 0, worst_jd = options.first_jd;
        // The first two rounds test the ends of the span; check_dates random dates follow.
        for (int k = 0; k < options.check_dates + 2; ++k) {
            const double jd = k == 0 ? options.first_jd : (k == 1 ? options.last_jd : date(random));
            vec3d fitted;
            cf96_position(b, jd, fitted);
            const vec3d truth = planet_source_position(source, b, jd);
            double error = std::hypot(fitted.x - truth.x, fitted.y - truth.y, fitted.z - truth.z);
            // A NaN error would compare false with worst and go unnoticed; infinity makes the body
            // fail.
            if (!std::isfinite(error)) error = INFINITY;
            if (error > worst) {
                worst = error;
                worst_jd = jd;
            }
        }
        char line[160];
        std::snprintf(
            line, sizeof line,
            "%-22s %6zu intervals of %5.1f d, %2zu terms: largest error %.3g AU (JD %.2f)\n",
            body_names[b], bodies[b].intervals.size(), bodies[b].dt,
            bodies[b].intervals[0].axes[0].polynomial.size(), worst, worst_jd);
        log += line;
        // The loop goes on after a failure, so the log shows the error of every body.
        if (!(worst <= options.tolerance_au)) within = false;
    }
    if (!within) {
        std::remove(temporary.c_str());
        log += "the fit exceeds its bound; no file written\n";
        return false;
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        log += "cannot move the file to " + output + "\n";
        return false;
    }
    return true;
}
