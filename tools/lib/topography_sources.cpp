/*
 * These routines turn measured elevation data into one height_grid and write that grid out as a
 * binary tile pyramid. A MEGDR image passes through parse_megdr_label, which fills the label, and
 * then read_megdr_grid, which trusts its sizes and byte order to decode the samples. Other sources
 * can be decoded by marble_srtm2_height and repaired in place by clean_height_grid, which has to
 * run before sampling because sample_height mixes neighbouring cells and would smear a bad one.
 * build_topography_file then draws each vertex from the grid through sample_height. Failures while
 * reading come back as false with a message.
 */
#include "tools/lib/topography_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "foundation/record_bytes.h"

double sample_height(const height_grid& grid, double lon, double lat) {
    // The half-pixel shift puts whole numbers on pixel centres: with west_lon -180 and step 1,
    // longitude -179.5 gives fx = 0, exactly column 0, while -180 gives -0.5, halfway between the
    // last column and the first.
    const double fx = (lon - grid.west_lon) / grid.step - 0.5;
    const double fy = (90.0 - lat) / grid.step - 0.5;
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double tx = fx - x0, ty = fy - y0;
    auto column = [&](double x) {
        // fmod keeps the sign of x, so a column west of the grid comes out negative and needs one
        // width added: with width 360, -91 becomes 269.
        int c = static_cast<int>(std::fmod(x, grid.width));
        if (c < 0) c += grid.width;
        return c;
    };
    // Near a pole both rows clamp to the same one. At latitude 90, y0 is -1 and y0 + 1 is 0, so
    // both read row 0 and ty no longer matters.
    auto row = [&](double y) { return std::clamp(static_cast<int>(y), 0, grid.height - 1); };
    const int xa = column(x0), xb = column(x0 + 1), ya = row(y0), yb = row(y0 + 1);
    return grid.at(xa, ya) * (1 - tx) * (1 - ty) + grid.at(xb, ya) * tx * (1 - ty) +
           grid.at(xa, yb) * (1 - tx) * ty + grid.at(xb, yb) * tx * ty;
}

std::int16_t marble_srtm2_height(unsigned char green, unsigned char blue) {
    // Going through uint16_t keeps the bit pattern and the last cast gives it its sign: 0xFF and
    // 0xFE form 0xFFFE, which is -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(green << 8 | blue));
}

int clean_height_grid(height_grid& grid, float lowest, float highest, float spike) {
    const int w = grid.width, h = grid.height;
    // One mark per cell: 0 is valid, 1 is out of range, 2 is a spike. Later steps test only for
    // non-zero.
    std::vector<char> bad(grid.metres.size(), 0);
    // Wraps x across the date line, including -1 and w, but not y, so callers must check the row
    // before they index.
    auto index = [&](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>((x % w + w) % w);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = grid.metres[index(x, y)];
            // Written as a negated range test so that NaN, which fails every comparison, is marked
            // too.
            if (!(v >= lowest && v <= highest)) bad[index(x, y)] = 1;
        }
    int replaced = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Spikes are judged only after the range pass is complete, so voids can't stretch a
            // neighbour's lo or hi. A spike found here is marked at once and is ignored by the
            // cells scanned after it.
            if (bad[index(x, y)]) continue;
            float lo = 1e30f, hi = -1e30f;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || y + dy < 0 || y + dy >= h) continue;
                    if (bad[index(x + dx, y + dy)]) continue;
                    const float v = grid.metres[index(x + dx, y + dy)];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    ++n;
                }
            const float v = grid.metres[index(x, y)];
            // With fewer than three valid neighbours there is too little to judge by, and the cell
            // stays. With spike = 100 and neighbours from 0 to 50, a height of 151 is marked and
            // 150 is kept.
            if (n >= 3 && (v > hi + spike || v < lo - spike)) bad[index(x, y)] = 2;
        }
    // Counted before filling, because the fill clears the marks.
    for (char b : bad) replaced += b != 0;
    // Fill holes from their edges inward.
    for (bool again = true; again;) {
        again = false;
        // New values are held back until the whole pass is done, so a cell is averaged from
        // earlier passes only and the result doesn't depend on scan order. A 5 x 5 hole takes
        // three passes: outer ring, inner ring, centre.
        std::vector<std::size_t> filled;
        std::vector<float> values;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!bad[index(x, y)]) continue;
                double sum = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (y + dy < 0 || y + dy >= h || bad[index(x + dx, y + dy)]) continue;
                        sum += grid.metres[index(x + dx, y + dy)];
                        ++n;
                    }
                if (n == 0) {
                    // This cell lies deeper in the hole; another pass is needed once its
                    // neighbours have been filled.
                    again = true;
                    continue;
                }
                filled.push_back(index(x, y));
                values.push_back(static_cast<float>(sum / n));
            }
        // Also reached when there was no hole to begin with, and then the loop below changes
        // nothing. Without this exit a grid with no valid cell would repeat forever.
        if (filled.empty()) {
            // Nothing valid anywhere: the grid is flat.
            for (std::size_t i = 0; i < bad.size(); ++i)
                if (bad[i]) grid.metres[i] = 0;
            break;
        }
        for (std::size_t i = 0; i < filled.size(); ++i) {
            grid.metres[filled[i]] = values[i];
            bad[filled[i]] = 0;
        }
    }
    return replaced;
}

std::vector<unsigned char> build_topography_file(const height_grid& grid,
                                                 const pyramid_layout& layout) {
    // The file starts with a 16-byte header: a zero, the radius, then the column and row counts.
    // The tiles follow row by row from the north-west, with no offset table, so their order and
    // sizes must stay in step with the layout.
    std::vector<unsigned char> out;
    append_le_i32(out, 0);
    append_le_f32(out, layout.radius);
    append_le_i32(out, layout.columns);
    append_le_i32(out, layout.rows);
    const double tile_w = 360.0 / layout.columns, tile_h = 180.0 / layout.rows;
    for (int row = 0; row < layout.rows; ++row)
        for (int column = 0; column < layout.columns; ++column) {
            const double lon_min = -180 + column * tile_w, lat_max = 90 - row * tile_h;
            append_le_f32(out, static_cast<float>(lon_min));
            append_le_f32(out, static_cast<float>(lon_min + tile_w));
            append_le_f32(out, static_cast<float>(lat_max));
            append_le_f32(out, static_cast<float>(lat_max - tile_h));
            const int k = row * layout.columns + column;
            const bool deeper = std::find(layout.deeper_tiles.begin(), layout.deeper_tiles.end(),
                                          k) != layout.deeper_tiles.end();
            // A listed tile goes one level further: with the default of 3 it gets levels 0 to 4,
            // the last with 16 x 16 cells.
            const int last = layout.default_last_level + (deeper ? 1 : 0);
            append_le_i32(out, last);
            for (int w = 0; w <= last; ++w) {
                const int n = 1 << w;
                append_le_i32(out, 0);
                append_le_i32(out, n);
                append_le_i32(out, n);
                // n cells need n + 1 vertices a side, and one more is written beyond each edge,
                // giving (n + 3) squared heights. Level 3 has n = 8, so 11 x 11 = 121 heights or
                // 242 bytes.
                for (int r = -1; r <= n + 1; ++r)
                    for (int c = -1; c <= n + 1; ++c) {
                        // The border row beyond a pole repeats the pole's latitude. Longitude
                        // needs no such limit, since sample_height wraps it.
                        const double lat = std::clamp(lat_max - r * tile_h / n, -90.0, 90.0);
                        const double lon = lon_min + c * tile_w / n;
                        // Clamping before the narrowing matters: 40000 becomes 32767, where a bare
                        // cast would wrap it to -25536.
                        const long v = std::lround(sample_height(grid, lon, lat));
                        const auto h = static_cast<std::uint16_t>(
                            static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L)));
                        out.push_back(static_cast<unsigned char>(h & 0xff));
                        out.push_back(static_cast<unsigned char>(h >> 8));
                    }
            }
        }
    return out;
}

namespace {

// Cuts a unit such as "<KM>" off the value, drops quotes, then strips blanks. Quotes go first so
// that blanks just inside them are stripped too, and '\r' is in the set because getline leaves it
// on lines ending in CRLF.
std::string trimmed(std::string s) {
    const auto unit = s.find('<');
    if (unit != std::string::npos) s.erase(unit);
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    const auto a = s.find_first_not_of(" \t\r");
    const auto b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Accepts a number at the start of s and ignores what follows it. v is written even on failure, as
// zero when nothing parses or as the non-finite value itself.
bool number(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v);
}

}  // namespace

bool parse_megdr_label(const std::string& text, megdr_label& label, std::string& error) {
    std::istringstream in(text);
    std::string line;
    bool in_image = false;
    std::string sample_type;
    double lines = 0, samples = 0, bits = 0;
    bool have_res = false, have_max = false, have_min = false, have_west = false,
         have_east = false;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, eq));
        const std::string value = trimmed(line.substr(eq + 1));
        // The size and sample keys count only inside the IMAGE object, since other objects in a
        // label may use the same names. The map keys below are taken wherever they occur, and a
        // repeated key overwrites the earlier value.
        if (key == "OBJECT") in_image = value == "IMAGE";
        if (key == "END_OBJECT" && value == "IMAGE") in_image = false;
        double v = 0;
        if (in_image && key == "LINES") number(value, lines);
        if (in_image && key == "LINE_SAMPLES") number(value, samples);
        if (in_image && key == "SAMPLE_BITS") number(value, bits);
        if (in_image && key == "SAMPLE_TYPE") sample_type = value;
        if (key == "MAP_RESOLUTION" && number(value, v)) label.map_resolution = v, have_res = true;
        if (key == "MAXIMUM_LATITUDE" && number(value, v)) label.maximum_latitude = v, have_max = true;
        if (key == "MINIMUM_LATITUDE" && number(value, v)) label.minimum_latitude = v, have_min = true;
        if (key == "WESTERNMOST_LONGITUDE" && number(value, v))
            label.westernmost_longitude = v, have_west = true;
        if (key == "EASTERNMOST_LONGITUDE" && number(value, v))
            label.easternmost_longitude = v, have_east = true;
    }
    // The negated form also rejects NaN, and the limits keep the later casts to int in range. A
    // missing or unreadable size is still 0 and fails here.
    if (!(lines >= 1 && lines <= 1e6 && samples >= 1 && samples <= 1e6)) {
        error = "the label gives no image size";
        return false;
    }
    // Compared before the cast: a value out of int's range has no int to become.
    if (bits != 16) {
        error = "only 16-bit samples are read";
        return false;
    }
    label.lines = static_cast<int>(lines);
    label.line_samples = static_cast<int>(samples);
    label.sample_bits = 16;
    // Only signed types pass, because read_megdr_grid decodes every sample as int16_t. The plain
    // "INTEGER" is taken as big-endian.
    if (sample_type == "MSB_INTEGER" || sample_type == "SUN_INTEGER" || sample_type == "INTEGER")
        label.big_endian = true;
    else if (sample_type == "LSB_INTEGER" || sample_type == "PC_INTEGER")
        label.big_endian = false;
    else {
        error = "sample type \"" + sample_type + "\" is not a signed integer";
        return false;
    }
    // Zero is a legitimate longitude or latitude, so presence is tracked by flags and not by
    // value. On failure label may already be partly filled.
    if (!have_res || !have_max || !have_min || !have_west || !have_east ||
        !(label.map_resolution > 0)) {
        error = "the label lacks the map projection";
        return false;
    }
    return true;
}

bool read_megdr_grid(const megdr_label& label, const std::vector<unsigned char>& image,
                     height_grid& grid, std::string& error) {
    const double res = label.map_resolution;
    const double span_lon = label.easternmost_longitude - label.westernmost_longitude;
    if (std::fabs(label.maximum_latitude - 90) > 1e-6 ||
        std::fabs(label.minimum_latitude + 90) > 1e-6 || std::fabs(span_lon - 360) > 1e-6) {
        error = "only a global grid (90 N to 90 S, 360 degrees of longitude) is read";
        return false;
    }
    // Ties the pixel counts to the resolution, so one step serves both axes: 4 pixels per degree
    // needs 720 lines of 1440 samples.
    if (std::lround(180 * res) != label.lines || std::lround(360 * res) != label.line_samples) {
        error = "the image size does not match the map resolution";
        return false;
    }
    const std::size_t n =
        static_cast<std::size_t>(label.lines) * static_cast<std::size_t>(label.line_samples);
    // Extra bytes at the end are tolerated; a short image would be read past its end below. grid
    // is untouched until this check has passed.
    if (image.size() < 2 * n) {
        error = "the image is shorter than the label says";
        return false;
    }
    grid.width = label.line_samples;
    grid.height = label.lines;
    grid.step = 1 / res;
    grid.west_lon = label.westernmost_longitude;
    grid.metres.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = image[2 * i], b = image[2 * i + 1];
        // Bytes 0xFF 0xFE give 0xFFFE, or -2, when big-endian, and 0xFEFF, or -257, when
        // little-endian.
        const unsigned u = label.big_endian ? (a << 8 | b) : (b << 8 | a);
        grid.metres[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
    }
    return true;
}
