// The NGC tables built by the program's readers from small "ngc.dat" and "names.dat" fixtures.
#include "deep_sky/ngc_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "deep_sky/ngc_view.h"
#include "deep_sky/ngc_format.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed tmpfile never reaches
// fclose.
struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A temporary file holding bytes, positioned at its start.
file_ptr file_with(const std::string& bytes) {
    // tmpfile opens in binary update mode and the file vanishes when it is closed, so these tests
    // have nothing to remove.
    file_ptr f(std::tmpfile());
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f.get());
        // Besides going back to the start, this is the positioning call C requires between writing
        // a stream and reading it.
        std::rewind(f.get());
    }
    return f;
}

// Fills in only what the map needs; the other fields keep the defaults of ngc_record, and a test
// that checks them sets them itself.
ngc_record record(std::int16_t number, std::uint8_t catalogue, float ra, float dec) {
    ngc_record r;
    r.number = number;
    r.catalogue = catalogue;
    r.ra_deg = ra;
    r.dec_deg = dec;
    return r;
}

std::string ngc_bytes(const std::vector<ngc_record>& records) {
    std::string bytes;
    for (const ngc_record& r : records) {
        const auto b = encode_ngc_record(r);
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return bytes;
}

// The formatter leaves out the line end, so it is added here. EXPECT is used because a fatal
// ASSERT cannot stand in a function that returns a value.
std::string name_line(const std::string& name, bool ic, std::int16_t number) {
    std::string line;
    EXPECT_TRUE(format_ngc_name_line({name, ic, number}, line));
    return line + "\n";
}

// ngc_map is shared by the whole program, so without this fixture one test's objects would still
// be there in the next.
class ngc_catalogue : public ::testing::Test {
  protected:
    void TearDown() override {
        ngc_map.clear();
        // Must follow the clearing: the list of named objects holds pointers into the map, and
        // this call tells it that they no longer hold.
        ngc_catalogue_changed();
    }

    // Replaces the map through the real reader. The tail is appended raw after the whole records,
    // for files that end in the middle of one.
    void read(const std::vector<ngc_record>& records, const std::string& tail = {}) {
        file_ptr f = file_with(ngc_bytes(records) + tail);
        ASSERT_TRUE(f);
        EXPECT_TRUE(read_ngc_catalogue(f.get()));
    }
};

TEST_F(ngc_catalogue, keeps_the_first_record_of_a_number_and_sets_ic_objects_apart) {
    ngc_record m31 = record(224, 1, 10.6847f, 41.2690f);
    m31.type = 8;
    m31.magnitude = 3.44f;
    // Of the three records numbered 224, the second is a repeat and the third has catalogue 0,
    // which marks an IC object. With IC 1 left out too, five records give two objects.
    read({m31, record(224, 1, 99.0f, -9.0f), record(224, 0, 50.0f, 50.0f),
          record(1976, 2, 83.82f, -5.39f), record(1, 0, 1.0f, 1.0f)});
    ASSERT_EQ(ngc_map.size(), 2u);
    const ngc_object& o = ngc_map.at(224);
    EXPECT_EQ(o.number, 224);
    EXPECT_FLOAT_EQ(o.ra, 10.6847f);
    EXPECT_FLOAT_EQ(o.dec, 41.2690f);
    EXPECT_EQ(o.spare_byte_0, 8);  // kept though unused
    EXPECT_FLOAT_EQ(o.spare_float_0, 3.44f);
    EXPECT_TRUE(o.name.empty());
    EXPECT_EQ(ngc_map.at(1976).catalogue, 2);  // any non-zero byte is NGC
    EXPECT_EQ(ngc_map.count(1), 0u);
}

TEST_F(ngc_catalogue, a_record_cut_short_by_the_end_of_the_file_is_not_an_object) {
    // Five of the 21 bytes hold the whole number and catalogue but only half of the right
    // ascension. A reader that looked at the number alone would add a false object 7000.
    const std::string partial = ngc_bytes({record(7000, 1, 1.0f, 2.0f)}).substr(0, 5);
    read({record(224, 1, 10.0f, 41.0f)}, partial);
    EXPECT_EQ(ngc_map.size(), 1u);
    EXPECT_EQ(ngc_map.count(7000), 0u);
}

TEST_F(ngc_catalogue, reading_again_replaces_the_map) {
    read({record(224, 1, 10.0f, 41.0f)});
    read({record(598, 1, 23.5f, 30.7f)});
    ASSERT_EQ(ngc_map.size(), 1u);
    EXPECT_EQ(ngc_map.count(598), 1u);
}

TEST_F(ngc_catalogue, read_record_reports_the_end_of_the_file) {
    file_ptr f = file_with(ngc_bytes({record(224, 1, 10.0f, 41.0f)}));
    ngc_object o;
    // The same object can be passed for record after record, so a name left from the one before
    // must not cling to the next.
    o.name = "stale";
    EXPECT_EQ(read_ngc_record(f.get(), o), ngc_record_read);
    EXPECT_EQ(o.number, 224);
    EXPECT_TRUE(o.name.empty());  // the reader clears the name
    EXPECT_EQ(read_ngc_record(f.get(), o), ngc_end_of_file);
}

TEST_F(ngc_catalogue, names_go_only_to_ngc_objects_in_the_map_and_make_their_labels) {
    read({record(224, 1, 10.0f, 41.0f), record(1952, 1, 83.6f, 22.0f), record(7000, 1, 1, 1)});
    // The line without a number stands before the last good one, to show that it is skipped and
    // does not end the reading.
    const std::string names = name_line("Andromeda Galaxy", false, 224) +
                              name_line("Witch Head Nebula", true, 1952) +  // IC 1952
                              name_line("Nowhere", false, 4000) +           // not in the map
                              "a line without a number\n" +
                              name_line("North America Nebula", false, 7000);
    file_ptr f = file_with(names);
    EXPECT_TRUE(read_ngc_names(f.get()));
    EXPECT_EQ(ngc_map.at(224).name, "Andromeda Galaxy");
    EXPECT_EQ(ngc_map.at(224).label, " NGC224(Andromeda Galaxy)");
    EXPECT_EQ(ngc_map.at(7000).label, " NGC7000(North America Nebula)");
    EXPECT_TRUE(ngc_map.at(1952).name.empty());
    EXPECT_TRUE(ngc_map.at(1952).label.empty());
    EXPECT_EQ(ngc_map.count(4000), 0u);
}

TEST_F(ngc_catalogue, the_last_name_line_of_a_number_wins) {
    read({record(1976, 1, 83.8f, -5.4f), record(1977, 1, 83.9f, -4.8f)});
    // Both the name and the label built from it must follow the later line. The IC line comes last
    // on purpose, since it would win if its mark were ignored.
    const std::string names = name_line("M42", false, 1976) +
                              name_line("Orion Nebula", false, 1976) +
                              name_line("Running Man Nebula", false, 1977) +
                              name_line("An IC twin", true, 1977);  // IC lines never rename
    file_ptr f = file_with(names);
    EXPECT_TRUE(read_ngc_names(f.get()));
    EXPECT_EQ(ngc_map.at(1976).label, " NGC1976(Orion Nebula)");
    EXPECT_EQ(ngc_map.at(1977).name, "Running Man Nebula");
}

TEST_F(ngc_catalogue, only_named_objects_are_drawn_in_number_order_just_inside_the_sphere) {
    read({record(7000, 1, 314.7f, 44.3f), record(224, 1, 10.68f, 41.27f), record(1, 1, 1, 1)});
    // Object 1 gets no name and so is missing from the list. The names come in the order 7000,
    // 224, so the ascending result cannot be owed to the file.
    const std::string names =
        name_line("North America Nebula", false, 7000) + name_line("Andromeda Galaxy", false, 224);
    file_ptr f = file_with(names);
    EXPECT_TRUE(read_ngc_names(f.get()));
    const std::vector<const ngc_object*> named = named_ngc_objects();
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->number, 224);
    EXPECT_EQ(named[1]->number, 7000);
    // M31 in the ecliptic frame: longitude 27.8 degrees, latitude 33.3 (J2000).
    const vec3d d = ngc_sky_direction(10.68f, 41.27f);
    const double r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The radius is a little under 1, so the objects lie just in front of the unit sphere.
    EXPECT_NEAR(r, 0.9955, 1e-6);
    // Degrees in one radian, the factor for the two angles below.
    const double rad = 180.0 / 3.14159265358979323846;
    EXPECT_NEAR(std::atan2(d.y, d.x) * rad, 27.85, 0.1);
    EXPECT_NEAR(std::asin(d.z / r) * rad, 33.35, 0.1);
}

TEST_F(ngc_catalogue, the_named_list_follows_later_names_and_a_new_catalogue) {
    read({record(224, 1, 10.68f, 41.27f), record(7000, 1, 314.7f, 44.3f)});
    // Asking before there are names makes the program build an empty list. If reading names did
    // not invalidate it, the next check would still see nothing.
    EXPECT_TRUE(named_ngc_objects().empty());
    file_ptr first = file_with(name_line("Andromeda Galaxy", false, 224));
    EXPECT_TRUE(read_ngc_names(first.get()));
    ASSERT_EQ(named_ngc_objects().size(), 1u);
    file_ptr second = file_with(name_line("North America Nebula", false, 7000));
    EXPECT_TRUE(read_ngc_names(second.get()));
    // A second names file adds to the names already given and does not replace them.
    ASSERT_EQ(named_ngc_objects().size(), 2u);
    EXPECT_EQ(named_ngc_objects()[1]->number, 7000);
    // A catalogue read anew holds no names yet: no pointer into the old map is kept.
    read({record(598, 1, 23.46f, 30.66f)});
    EXPECT_TRUE(named_ngc_objects().empty());
}

TEST_F(ngc_catalogue, a_name_in_cp932_becomes_utf8) {
    read({record(224, 1, 10.0f, 41.0f)});
    // "アンドロメダ" in CP932, then the columns up to the number.
    const std::string cp932 = "\x83\x41\x83\x93\x83\x68\x83\x8D\x83\x81\x83\x5F";
    // Six characters of two bytes each make 12 bytes, and 25 blanks bring the line to column 37,
    // where the number starts. The padding counts bytes, not characters. Column 36 stays blank,
    // which marks an NGC object, and the carriage return must not spoil the number.
    file_ptr f = file_with(cp932 + std::string(37 - cp932.size(), ' ') + " 224\r\n");
    EXPECT_TRUE(read_ngc_names(f.get()));
    EXPECT_EQ(ngc_map.at(224).name, "アンドロメダ");
    EXPECT_EQ(ngc_map.at(224).label, " NGC224(アンドロメダ)");
}

}  // namespace
