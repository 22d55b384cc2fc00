// The constellation list and the illustrations built by the program's readers from small
// fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "deep_sky/constellations.h"
#include "foundation/record_bytes.h"
#include "tool_runner.h"

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;
// Mean obliquity of the catalogues' equatorial-to-ecliptic rotation, degrees.
constexpr double obliquity = 23.43870583;

// The stream is a temporary, so it is flushed and closed at the end of the statement and a reader
// called on the next line finds the whole file. Binary mode keeps a byte that looks like a line
// end as it is.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The numbers are picked to come out even. The label at RA 90, Dec 0 lies exactly on the y axis,
// and the boundary's 75 and 97.5 degrees are 5 and 6.5 hours, which is how the file stores them.
// The second stick line ends in the special point instead of a star number.
constellation_file_record orion() {
    constellation_file_record r;
    r.abbreviation = "Ori";
    r.second_code = "ORI";
    r.name_en = "Orion";
    r.second_name_en = "Orion";
    r.name_ja = "オリオン";
    r.second_name_ja = "オリオン座";
    r.label_ra_deg = 90.0f;
    r.label_dec_deg = 0.0f;
    r.stick_lines = {{27989, 26727, 26311, 25930}, {24436, omega_centauri_stick_point}};
    r.boundary = {{75.0f, -11.0f}, {97.5f, 23.0f}};
    return r;
}

// The readers fill lists that are global to the program, so each test empties them when it ends;
// otherwise the records of one test would still be there for the next.
class constellation_catalogue : public ::testing::Test {
  protected:
    void TearDown() override {
        constellation_list.clear();
        constellation_figure_list.clear();
    }
    scratch_directory dir;
};

// The 20 bytes of the third record are its first four strings with their length bytes, 4 + 4 + 6 +
// 6, so the file ends just where the Japanese name should begin. The two whole records before it
// must still be kept.
TEST_F(constellation_catalogue, records_keep_names_figures_and_boundaries_in_file_order) {
    constellation_file_record polaris_home = orion();
    polaris_home.abbreviation = "UMi";
    polaris_home.name_en = "Ursa Minor";
    polaris_home.name_ja = "こぐま";
    polaris_home.label_ra_deg = 0.0f;
    polaris_home.label_dec_deg = 90.0f;
    std::string bytes = encode_constellation_file({orion(), polaris_home});
    // A third record that the file cuts off: reading stops before it.
    bytes += encode_constellation_file({orion()}).substr(0, 20);
    write_file(dir.file("constellation_HIP.dat"), bytes);

    ASSERT_TRUE(read_constellations(dir.file("constellation_HIP.dat")));
    ASSERT_EQ(constellation_list.size(), 2u);
    const constellation_record& ori = constellation_list[0];
    EXPECT_EQ(ori.abbreviation, "Ori");
    EXPECT_EQ(ori.name_en, "Orion");
    EXPECT_EQ(ori.name_ja, "オリオン");
    // This text is in no field of the file: the reader makes it from the name by adding the last
    // character together with its reading in braces.
    EXPECT_EQ(ori.name_ja_label, "オリオン{座|ざ}");
    // The comparison takes in omega_centauri_stick_point, so the reader has to hand the special
    // number on unchanged and leave its meaning to the drawing code.
    EXPECT_EQ(ori.stick_lines, orion().stick_lines);
    ASSERT_EQ(ori.boundary.size(), 2u);
    EXPECT_FLOAT_EQ(ori.boundary[1].ra_deg, 97.5f);  // hours in the file, degrees here
    EXPECT_FLOAT_EQ(ori.boundary[1].dec_deg, 23.0f);
    // Label directions: (cos d cos a, cos d sin a, sin d).
    EXPECT_NEAR(ori.label_direction.x, 0.0, 1e-6);
    EXPECT_NEAR(ori.label_direction.y, 1.0, 1e-6);
    EXPECT_NEAR(ori.label_direction.z, 0.0, 1e-6);
    EXPECT_EQ(constellation_list[1].abbreviation, "UMi");
    // At Dec 90 the cosine is 0, so the right ascension drops out and only z is left.
    EXPECT_NEAR(constellation_list[1].label_direction.z, 1.0, 1e-6);
}

TEST_F(constellation_catalogue, strings_longer_than_their_fields_are_cut_on_reading) {
    // Length-prefixed strings as another writer might leave them: up to 255 bytes each.
    const auto text = [](const std::string& s) {
        // The length goes into a single byte, so a string given here must stay within 255 bytes.
        // The 200 used below is over 127 and is negative as a signed char; the reader has to take
        // it as unsigned to step over the right number of bytes.
        return std::string(1, static_cast<char>(s.size())) + s;
    };
    // A string that is too long must be shortened in memory but still passed over in full in the
    // file. If the reader took only 29 of the 200 bytes, every field after them would be read from
    // the wrong place.
    std::string bytes = text("Orionis") + text("ORI") + text(std::string(200, 'O')) +
                        text("Orion") + text("オリオンオリオンオリオンオリオンオリオン") +
                        text("オリオン座");
    append_le_f32(bytes, 90.0f);
    append_le_f32(bytes, 0.0f);
    // The count of stick lines takes one byte and that of the boundary points two, so a record
    // with neither still ends in three zero bytes.
    bytes += '\0';                  // no stick lines
    bytes += std::string(2, '\0');  // no boundary
    write_file(dir.file("constellation_HIP.dat"), bytes);
    ASSERT_TRUE(read_constellations(dir.file("constellation_HIP.dat")));
    ASSERT_EQ(constellation_list.size(), 1u);
    const constellation_record& r = constellation_list[0];
    EXPECT_EQ(r.abbreviation, "Orio");
    EXPECT_EQ(r.name_en, std::string(29, 'O'));
    EXPECT_EQ(r.name_ja, "オリオンオリオンオリオンオリオン");  // 16 characters, 48 of 49 bytes
    // The label is made from the name after the cut, so the two agree in their characters.
    EXPECT_EQ(r.name_ja_label, r.name_ja + "{座|ざ}");
}

TEST_F(constellation_catalogue, a_missing_file_leaves_the_lists_empty) {
    // An entry is put into each list first, so that finding them empty afterwards shows the
    // readers clear old contents even when the file cannot be opened.
    constellation_list.push_back({});
    constellation_figure_list.push_back({});
    EXPECT_FALSE(read_constellations(dir.file("constellation_HIP.dat")));
    EXPECT_TRUE(constellation_list.empty());
    EXPECT_FALSE(read_constellation_figures(dir.file("cnst_illust.dat")));
    EXPECT_TRUE(constellation_figure_list.empty());
}

TEST(constellation_fade, limits_are_400_and_1000_au) {
    // One parsec is 206264.806 AU, so this is one AU in parsecs, the unit the limits are returned
    // in; dividing by it turns them back into AU.
    const double au_pc = 1.0 / 206264.806;
    EXPECT_NEAR(constellation_fade_end() / au_pc, 1000.0, 1e-3);
    EXPECT_NEAR(constellation_fade_start() / au_pc, 400.0, 1e-3);
}

// Bytes of "cnst_illust.dat".
struct figure_bytes {
    // Each call appends to these bytes and returns the object, so a chain of calls reads from left
    // to right in the order of the file.
    std::string bytes;
    figure_bytes& i32(std::int32_t v) {
        // The cast keeps the bit pattern, so a negative count can be written too: -1 becomes four
        // bytes of 0xff.
        append_le_u32(bytes, static_cast<std::uint32_t>(v));
        return *this;
    }
    figure_bytes& f32(float v) {
        append_le_f32(bytes, v);
        return *this;
    }
    // Abbreviation, plane depth z and the identity as the plane-to-equatorial matrix.
    figure_bytes& header(float z) {
        bytes += static_cast<char>(3);
        bytes += "Ori";
        f32(z);
        // With the identity, a plane point (x, y) has the equatorial direction (x, y, z), so the
        // tests can write down the expected direction directly. The header is 4 + 4 + 36 = 44
        // bytes long.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) f32(r == c ? 1.0f : 0.0f);
        return *this;
    }
};

// The equatorial direction v as the scene (ecliptic) frame sees it.
vec3d to_ecliptic(double x, double y, double z) {
    // A rotation about the x axis, which the two frames share. The equatorial pole (0, 0, 1), for
    // instance, becomes (0, 0.398, 0.917).
    const double e = obliquity * degree;
    return {x, std::cos(e) * y + std::sin(e) * z, -std::sin(e) * y + std::cos(e) * z};
}

void expect_direction(const vec3f& got, const vec3d& want, const char* what) {
    // Only the expected vector is brought to length 1. The one under test is compared as it
    // stands, so a reader that left its directions unnormalised would fail here.
    const double n = std::sqrt(want.x * want.x + want.y * want.y + want.z * want.z);
    EXPECT_NEAR(got.x, want.x / n, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y / n, 1e-6) << what;
    EXPECT_NEAR(got.z, want.z / n, 1e-6) << what;
}

TEST_F(constellation_catalogue, figures_map_every_chunk_onto_the_sky) {
    figure_bytes f;
    f.header(2.0f);
    // A chunk starts with its kind and the number of shapes in it. A polyline then gives its
    // number of points, followed by their x and y pairs.
    f.i32(1).i32(1).i32(2).f32(0).f32(0).f32(2).f32(0);         // one polyline of 2 points
    f.i32(3).i32(1).f32(0).f32(0).f32(1);                       // circle r = 1 at the centre
    f.i32(4).i32(1).f32(1).f32(1).f32(0).f32(2).f32(0.5f);      // ellipse, axis (0, 2)
    // After the kind and the number of curves come the degree 1, the number of knots and the knots
    // 0, 0, 1, 1. The next line adds the number of control points and the points; two points of
    // degree 1 need 2 + 1 + 1 = 4 knots.
    f.i32(2).i32(1).i32(1).i32(4).f32(0).f32(0).f32(1).f32(1);  // linear B-spline
    f.i32(2).f32(0).f32(0).f32(2).f32(2);
    f.i32(0);
    f.header(1.0f).i32(1).i32(1).i32(1).f32(0).f32(0);  // a second figure, ended by the file
    write_file(dir.file("cnst_illust.dat"), f.bytes);

    ASSERT_TRUE(read_constellation_figures(dir.file("cnst_illust.dat")));
    ASSERT_EQ(constellation_figure_list.size(), 2u);
    const auto& lines = constellation_figure_list[0].polylines;
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(lines[0].size(), 2u);
    expect_direction(lines[0][0], to_ecliptic(0, 0, 2), "plane origin");
    expect_direction(lines[0][1], to_ecliptic(2, 0, 2), "polyline end");
    ASSERT_EQ(lines[1].size(), 25u);  // 0, 15, ..., 360 degrees
    expect_direction(lines[1][0], to_ecliptic(1, 0, 2), "circle at 0");
    expect_direction(lines[1][6], to_ecliptic(0, 1, 2), "circle at 90");
    expect_direction(lines[1][24], to_ecliptic(1, 0, 2), "circle closes");
    // Ellipse at 90 degrees: (cx - ay ratio, cy + ax ratio) = (1 - 1, 1 + 0).
    ASSERT_EQ(lines[2].size(), 25u);
    // At angle 0 the point is the centre plus the axis vector, (1 + 0, 1 + 2) = (1, 3).
    expect_direction(lines[2][0], to_ecliptic(1, 3, 2), "ellipse at 0");
    expect_direction(lines[2][6], to_ecliptic(0, 1, 2), "ellipse at 90");
    // Linear B-spline from (0, 0) to (2, 2): 5 steps, then a sample just before the end.
    ASSERT_EQ(lines[3].size(), 6u);
    // The first of five equal steps is at t = 0.2, a fifth of the way from (0, 0) to (2, 2).
    expect_direction(lines[3][1], to_ecliptic(0.4, 0.4, 2), "spline step");
    // B-spline basis functions are commonly defined on half-open knot spans, which leaves the last
    // knot itself outside. The sample lies at 1.99998 instead of 2, and the test can tell the two
    // apart: they differ by about 4e-6 in z, against the 1e-6 allowed.
    const double last = 2 * (1 - 1e-5);  // t1 - 1e-5 |t1| with t1 = 1
    expect_direction(lines[3][5], to_ecliptic(last, last, 2), "spline end");
    ASSERT_EQ(constellation_figure_list[1].polylines.size(), 1u);
    expect_direction(constellation_figure_list[1].polylines[0][0], to_ecliptic(0, 0, 1), "second");
}

// The figure that fails is dropped whole and nothing after it is read, because the start of the
// next figure can only be found by reading this one to its end.
TEST_F(constellation_catalogue, reading_stops_at_a_figure_that_cannot_be_read) {
    struct row {
        const char* what;
        figure_bytes broken;  // appended after one good figure
    };
    std::vector<row> rows(5);
    rows[0].what = "count beyond the file";
    // The huge number is the count of polylines; the 2 behind it is the point count of the first.
    rows[0].broken.header(1).i32(1).i32(0x7fffffff).i32(2);
    rows[1].what = "negative count";
    rows[1].broken.header(1).i32(3).i32(-1);
    rows[2].what = "points beyond the file";
    rows[2].broken.header(1).i32(1).i32(1).i32(1000000).f32(0).f32(0);
    rows[3].what = "unknown chunk";
    // The reader cannot know how long a chunk of an unknown kind is, so it has no way past it,
    // even with a count of 0.
    rows[3].broken.header(1).i32(9).i32(0);
    rows[4].what = "knot count beyond the file";
    // 0x40000000 knots of 4 bytes make 2^32 bytes, which is 0 in 32-bit arithmetic, so a size
    // check done in 32 bits would let this count through.
    rows[4].broken.header(1).i32(2).i32(1).i32(1).i32(0x40000000);
    for (row& r : rows) {
        SCOPED_TRACE(r.what);
        figure_bytes good;
        good.header(1).i32(3).i32(1).f32(0).f32(0).f32(1).i32(0);
        // A good figure also follows the broken one. One figure in the result therefore shows both
        // that the broken one is left out and that reading does not pick up again behind it.
        const std::vector<constellation_figure> figures =
            decode_constellation_figures(good.bytes + r.broken.bytes + good.bytes);
        ASSERT_EQ(figures.size(), 1u);
        EXPECT_EQ(figures[0].polylines.size(), 1u);
    }
    figure_bytes good, cut;
    // A figure with no chunks at all still counts as one.
    good.header(1).i32(0);
    // Twenty bytes hold the abbreviation, the depth and the first three numbers of the matrix, so
    // here the header itself is incomplete.
    cut.header(1).bytes.resize(20);
    EXPECT_EQ(decode_constellation_figures(good.bytes + cut.bytes).size(), 1u);
}

// Unlike a damaged count, a curve with too few control points has a known length. The reader can
// step over its knots and points and go on with the next chunk.
TEST_F(constellation_catalogue, a_curve_that_cannot_be_evaluated_is_read_past) {
    figure_bytes f;
    f.header(1);
    // Order 2 with one control point: no step length.
    f.i32(2).i32(1).i32(1).i32(4).f32(0).f32(0).f32(1).f32(1).i32(1).f32(0).f32(0);
    f.i32(3).i32(1).f32(0).f32(0).f32(1);
    const auto figures = decode_constellation_figures(f.bytes);
    ASSERT_EQ(figures.size(), 1u);
    // The curve leaves no empty polyline behind; the circle is the only entry.
    ASSERT_EQ(figures[0].polylines.size(), 1u);
    EXPECT_EQ(figures[0].polylines[0].size(), 25u);  // the circle after it
}

}  // namespace
