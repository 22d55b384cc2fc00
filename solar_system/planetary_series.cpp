/*
 * Reads, writes and evaluates the planetary series. read_cf96 loads a file image, parse_cf96
 * checks it body by body through a bounds-checked reader, and the finished table is published
 * behind a mutex-guarded shared pointer. cf96_position takes a snapshot of that table and lets
 * cf96_evaluate pick the interval and sum its terms. The evaluation indexes arrays without checks
 * of its own, so it relies on the shapes that the reader enforces. serialise_cf96 writes the same
 * layout back.
 */
#include "solar_system/planetary_series.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "core/loading_status.h"
#include "foundation/record_bytes.h"

namespace {

// Little-endian reader over a file image; every read checks the bytes left.
struct byte_reader {
    // Held by reference: the image must outlive the reader.
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;

    // Cannot wrap below zero, since each read moves the position only after checking that the
    // bytes are there.
    std::size_t left() const { return bytes.size() - at; }

    bool read_i32(int32_t& value) {
        if (left() < 4) return false;
        value = static_cast<int32_t>(get_le_u32(&bytes[at]));
        at += 4;
        return true;
    }

    bool read_f64(double& value) {
        if (left() < 8) return false;
        value = get_le_f64(&bytes[at]);
        at += 8;
        return true;
    }

    // A count in 0..limit followed by that many f64 values.
    bool read_block(int32_t count, std::vector<double>& values) {
        if (count < 0 || count > cf96_max_block_values) return false;
        // Checked before the resize, so a short file causes no allocation, and the reads below
        // cannot fail.
        if (left() / 8 < static_cast<std::size_t>(count)) return false;
        values.resize(count);
        for (double& v : values) read_f64(v);
        return true;
    }
};

// Reads one axis: the polynomial's count and values, the number of powers m, then per power a
// count k with k cosine and k sine amplitudes. The body's frequencies must already be read,
// because k is compared with them.
bool read_axis(byte_reader& in, const cf96_body& body, cf96_axis& axis) {
    int32_t n = 0;
    if (!in.read_i32(n) || !in.read_block(n, axis.polynomial)) return false;
    int32_t m = 0;
    // An axis may hold fewer powers than the body, but not more: p indexes body.frequencies below.
    if (!in.read_i32(m) || m < 0 || m > body.pmax + 1) return false;
    axis.cosines.resize(m);
    axis.sines.resize(m);
    for (int p = 0; p < m; ++p) {
        int32_t k = 0;
        if (!in.read_i32(k)) return false;
        // The evaluation pairs amplitude j with frequency j of the same power.
        if (k != static_cast<int32_t>(body.frequencies[p].size())) return false;
        if (!in.read_block(k, axis.cosines[p]) || !in.read_block(k, axis.sines[p])) return false;
    }
    return true;
}

// Reads one body in file order: header, frequency counts for all powers, frequency values, then
// the intervals. Returning false leaves the body half filled, and parse_cf96 then discards it.
bool read_body(byte_reader& in, cf96_body& body) {
    int32_t pmax = 0, unused = 0, interval_count = 0;
    if (!in.read_f64(body.t0) || !in.read_f64(body.dt) || !in.read_i32(pmax) ||
        !in.read_i32(unused) || !in.read_i32(interval_count))
        return false;
    // A zero, negative or non-finite length would make the interval index meaningless.
    if (!std::isfinite(body.t0) || !std::isfinite(body.dt) || !(body.dt > 0)) return false;
    // A pmax of -1 means no Poisson terms: there are no counts or frequencies, and each axis must
    // give m = 0.
    if (pmax < -1 || pmax + 1 > cf96_max_powers) return false;
    // A body without intervals cannot be evaluated at any date.
    if (interval_count < 1) return false;
    body.pmax = pmax;
    body.unused = unused;

    std::vector<int32_t> counts(pmax + 1);
    for (int32_t& c : counts)
        if (!in.read_i32(c)) return false;
    body.frequencies.resize(pmax + 1);
    for (int p = 0; p <= pmax; ++p)
        if (!in.read_block(counts[p], body.frequencies[p])) return false;

    // Every interval takes at least 24 bytes (n and m per axis): a count the rest of the file
    // cannot hold is rejected before anything is allocated for it.
    if (in.left() / 24 < static_cast<std::size_t>(interval_count)) return false;
    body.intervals.resize(interval_count);
    for (cf96_interval& interval : body.intervals) {
        for (cf96_axis& axis : interval.axes)
            if (!read_axis(in, body, axis)) return false;
        // cf96_evaluate takes the term counts from axis 0 and uses them for all three, so a
        // shorter axis would be read past its end. The amplitudes per power were already matched
        // to the frequencies in read_axis.
        const cf96_axis& x = interval.axes[0];
        for (int a = 1; a < 3; ++a)
            if (interval.axes[a].polynomial.size() != x.polynomial.size() ||
                interval.axes[a].cosines.size() != x.cosines.size())
                return false;
    }
    return true;
}

void put_i32(std::vector<std::uint8_t>& out, int32_t value) {
    std::uint8_t b[4];
    put_le_u32(b, static_cast<std::uint32_t>(value));
    out.insert(out.end(), b, b + 4);
}

void put_f64(std::vector<std::uint8_t>& out, double value) {
    std::uint8_t b[8];
    put_le_f64(b, value);
    out.insert(out.end(), b, b + 8);
}

// Writes no count; the caller does, because a cosine block and its sine block share one.
void put_block(std::vector<std::uint8_t>& out, const std::vector<double>& values) {
    for (double v : values) put_f64(out, v);
}

// The series is filled at start-up and read by whichever thread runs the time hub: readers take
// a reference to the current table, a new read swaps in a whole one.
struct series_table {
    std::vector<cf96_body> bodies;
    bool loaded = false;
};

// Guards the pointer alone and is held just long enough to copy or replace it. A table is not
// modified once published, so readers evaluate without the lock.
std::mutex table_lock;
// Starts as an empty table with loaded false, so readers need no null check.
std::shared_ptr<const series_table> current_table = std::make_shared<series_table>();

// The returned pointer keeps its table alive even if a new read replaces it in the meantime.
std::shared_ptr<const series_table> table() {
    std::lock_guard<std::mutex> guard(table_lock);
    return current_table;
}

}  // namespace

namespace {

bool finite_values(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Kept apart from read_body because the outcome differs: a NaN or infinity among the coefficients
// disables this one body, while a structural error rejects the whole file.
bool body_values_finite(const cf96_body& body) {
    for (const auto& f : body.frequencies)
        if (!finite_values(f)) return false;
    for (const cf96_interval& interval : body.intervals)
        for (const cf96_axis& axis : interval.axes) {
            if (!finite_values(axis.polynomial)) return false;
            for (const auto& c : axis.cosines)
                if (!finite_values(c)) return false;
            for (const auto& c : axis.sines)
                if (!finite_values(c)) return false;
        }
    return true;
}

}  // namespace

bool parse_cf96(const std::vector<std::uint8_t>& bytes, std::vector<cf96_body>& bodies) {
    bodies.clear();
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "CF96", 4) != 0) return false;
    byte_reader in{bytes, 4};
    int32_t body_count = 0;
    if (!in.read_i32(body_count) || body_count < 0) return false;
    // Nothing is reserved for body_count, so a count larger than the file holds ends at the first
    // body that cannot be read. Bytes after the last body are ignored.
    for (int32_t i = 0; i < body_count; ++i) {
        cf96_body body;
        if (!read_body(in, body)) {
            bodies.clear();
            return false;
        }
        body.usable = body_values_finite(body);
        if (!body.usable)
            report_refused_records("cf96.dat", 1,
                                   "body " + std::to_string(i) +
                                       " holds values that are not numbers; it takes its "
                                       "orbital elements");
        // An unusable body is stored too, so that the bodies after it keep their index.
        bodies.push_back(std::move(body));
    }
    return true;
}

// Mirrors the order of read_body and read_axis; a change to one side needs the same change on the
// other. A body with pmax 0 and no frequencies, for instance, gets a single frequency count of 0.
std::vector<std::uint8_t> serialise_cf96(const std::vector<cf96_body>& bodies) {
    std::vector<std::uint8_t> out = {'C', 'F', '9', '6'};
    put_i32(out, static_cast<int32_t>(bodies.size()));
    for (const cf96_body& body : bodies) {
        put_f64(out, body.t0);
        put_f64(out, body.dt);
        put_i32(out, body.pmax);
        put_i32(out, body.unused);
        put_i32(out, static_cast<int32_t>(body.intervals.size()));
        for (int p = 0; p <= body.pmax; ++p) {
            // A power without a frequency list is written with count 0, which keeps the number of
            // counts at pmax + 1.
            const std::size_t count =
                p < static_cast<int>(body.frequencies.size()) ? body.frequencies[p].size() : 0;
            put_i32(out, static_cast<int32_t>(count));
        }
        for (int p = 0; p <= body.pmax && p < static_cast<int>(body.frequencies.size()); ++p)
            put_block(out, body.frequencies[p]);
        for (const cf96_interval& interval : body.intervals) {
            for (const cf96_axis& axis : interval.axes) {
                put_i32(out, static_cast<int32_t>(axis.polynomial.size()));
                put_block(out, axis.polynomial);
                put_i32(out, static_cast<int32_t>(axis.cosines.size()));
                for (std::size_t p = 0; p < axis.cosines.size(); ++p) {
                    put_i32(out, static_cast<int32_t>(axis.cosines[p].size()));
                    put_block(out, axis.cosines[p]);
                    put_block(out, axis.sines[p]);
                }
            }
        }
    }
    return out;
}

vec3d cf96_evaluate(const cf96_body& body, double jd) {
    if (body.intervals.empty() || !(body.dt > 0)) return {};
    // The index is clamped in floating point first, so a far date cannot overflow the conversion.
    const double last = static_cast<double>(body.intervals.size() - 1);
    // Dates before the span, and NaN, fall into interval 0; dates at or after its end fall into
    // the last one. At the very end of the span x is therefore 1 in the last interval.
    double d = std::trunc((jd - body.t0) / body.dt);
    if (!(d >= 0)) d = 0;
    if (d > last) d = last;
    const cf96_interval& interval = body.intervals[static_cast<std::size_t>(d)];
    // With t0 = 0, dt = 16 and jd = 20, d is 1, x is 2 * 4 / 16 - 1 = -0.5 and tau is -4: four
    // days before the midpoint at 24.
    const double x = 2 * (jd - (body.t0 + d * body.dt)) / body.dt - 1;
    const double tau = x * body.dt / 2;

    const std::size_t n = interval.axes[0].polynomial.size();
    const std::size_t m = interval.axes[0].cosines.size();
    double value[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        const cf96_axis& axis = interval.axes[a];
        double power = 1;
        for (std::size_t i = 0; i < n; ++i) {
            value[a] += axis.polynomial[i] * power;
            power *= x;
        }
        // The Poisson terms count their powers of x from 0 again.
        power = 1;
        for (std::size_t p = 0; p < m; ++p) {
            const std::vector<double>& w = body.frequencies[p];
            double sum = 0;
            for (std::size_t j = 0; j < w.size(); ++j)
                sum += axis.cosines[p][j] * std::cos(w[j] * tau) +
                       axis.sines[p][j] * std::sin(w[j] * tau);
            value[a] += power * sum;
            power *= x;
        }
    }
    // From the file's unit to AU.
    return {value[0] * 1e-10, value[1] * 1e-10, value[2] * 1e-10};
}

bool read_cf96(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal; bad() reports a real read error, which is treated
    // like a damaged file.
    const bool read_whole = !file.bad();

    auto fresh = std::make_shared<series_table>();
    {
        // The old table is dropped before parsing, so a bad file leaves the series not loaded.
        std::lock_guard<std::mutex> guard(table_lock);
        current_table = fresh;
    }
    // Parsing runs outside the lock, so readers are not held up; until it succeeds they find the
    // empty table.
    auto parsed = std::make_shared<series_table>();
    if (!read_whole || !parse_cf96(bytes, parsed->bodies)) {
        report_refused_file("cf96.dat", "not a series file, or cut short; the planets take their "
                                        "orbital elements");
        return false;
    }
    // Set before publication, since readers see the table as constant.
    parsed->loaded = true;
    std::lock_guard<std::mutex> guard(table_lock);
    current_table = std::move(parsed);
    return true;
}

bool cf96_loaded() {
    return table()->loaded;
}

int cf96_body_count() {
    auto t = table();
    return t->loaded ? static_cast<int>(t->bodies.size()) : 0;
}

// The checks and the evaluation use one snapshot, so a read finishing in between cannot change the
// body count under them.
bool cf96_position(int body, double jd, vec3d& position_au) {
    position_au = {};
    auto t = table();
    if (!t->loaded || body < 0 || body >= static_cast<int>(t->bodies.size())) return false;
    if (!t->bodies[body].usable) return false;
    position_au = cf96_evaluate(t->bodies[body], jd);
    return true;
}
