// Cost of the planetary series: all nine bodies at one date, as the time hub asks for them.
#include "solar_system/planetary_series.h"
#include "solar_system/planetary_series_fit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A series shaped like the built file (16-day intervals, 12 power terms) over smooth motion.
std::vector<cf96_body> synthetic_series() {
    std::vector<cf96_body> bodies;
    for (int b = 0; b < 9; ++b) {
        const double r = 0.4 + b;
        auto orbit = [r](double jd) {
            const double a = (jd - 2451545.0) / (365.25 * r);
            return vec3d{r * std::cos(a), r * std::sin(a), 0.01 * r * std::sin(a)};
        };
        bodies.push_back(fit_cf96_body(orbit, 2415020.5, 2487980.5, {16, 12}, 1));
    }
    return bodies;
}

void nine_bodies_at_one_date(benchmark::State& state) {
    static const std::vector<cf96_body> bodies = synthetic_series();
    double jd = 2451545.0;
    for (auto _ : state) {
        for (const cf96_body& body : bodies) benchmark::DoNotOptimize(cf96_evaluate(body, jd));
        jd += 0.37;
        if (jd > 2487980.5) jd = 2415020.5;
    }
}
BENCHMARK(nine_bodies_at_one_date);

}  // namespace
