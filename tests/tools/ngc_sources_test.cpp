/*
 * Checks how OpenNGC rows and Stellarium's list of names become the NGC/IC catalogue and its names
 * file. Identifiers are parsed first, then rows are reduced to one record per object, and the
 * names are joined to those objects by catalogue and number. Messier numbers taken from the same
 * rows give names listed under "M" a way to their NGC object. The last two tests run the built
 * program, once on a small database made with sqlite3 and once on the installed packages, and read
 * its files back; they are skipped where something they need is absent.
 */
#include "tools/lib/ngc_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tool_runner.h"

namespace {

// Type, magnitude and axes keep the defaults of opengc_row; a magnitude left alone here comes out
// of the conversion as 99, the value for unknown.
opengc_row row(const char* id, double ra, double dec, const char* name = "") {
    opengc_row r;
    r.identifier = id;
    r.name = name;
    r.ra_deg = ra;
    r.dec_deg = dec;
    return r;
}

// A valid identifier is NGC or IC with a number above zero; anything after the digits, such as "A"
// or " NED01", marks a part of the object. "NGC12345" is refused as a whole, not cut down to 1234.
TEST(opengc_identifier, names_catalogue_number_and_parts) {
    struct expect {
        const char* id;
        bool ok, ic;
        int number;
        bool component;
    };
    const expect cases[] = {
        {"NGC0224", true, false, 224, false},   {"IC0010", true, true, 10, false},
        {"NGC7840", true, false, 7840, false},  {"NGC0061A", true, false, 61, true},
        {"IC0080 NED01", true, true, 80, true}, {"M 40", false, false, 0, false},
        {"NGC", false, false, 0, false},        {"NGC0000", false, false, 0, false},
        {"NGC12345", false, false, 0, false},   {"Mel022", false, false, 0, false},
    };
    for (const expect& c : cases) {
        SCOPED_TRACE(c.id);
        const auto d = parse_opengc_identifier(c.id);
        ASSERT_EQ(d.has_value(), c.ok);
        // For a refused identifier the other expected columns are mere fillers, and there is no
        // value in d to compare them with.
        if (!d) continue;
        EXPECT_EQ(d->ic, c.ic);
        EXPECT_EQ(d->number, c.number);
        EXPECT_EQ(d->component, c.component);
    }
}

// All ten rows are accounted for: three become records, three are dropped in favour of a better
// row of the same object (NGC0061B, NGC0224A and the second NGC0224), and four are rejected (M 40
// and the three with bad coordinates). Right ascension stops short of 360, which is the same
// direction as 0. The NaN row matters because every ordering comparison with NaN is false, so a
// test for "too small or too large" alone would let it through.
TEST(opengc_conversion, one_record_per_object_ngc_first_own_row_preferred) {
    std::vector<opengc_row> rows = {
        row("IC0010", 5.07, 59.30),
        row("NGC0061B", 4.2, -6.2),
        row("NGC0061A", 4.1, -6.1),  // parts only: the first part stands in
        row("NGC0224A", 1.0, 1.0),   // a part listed before the object itself
        row("NGC0224", 10.6848, 41.2691, "M 31"),
        row("NGC0224", 99.0, 9.0),           // a second row of the object: the first is kept
        row("M 40", 185.55, 58.08, "M 40"),  // no NGC or IC designation
        row("NGC0100", 360.0, 0.0),          // out of range
        row("NGC0101", 0.0, 90.5),
        row("NGC0102", std::nan(""), 0.0),
    };
    // Index 4 is the row named "M 31"; a row inserted above it in the list would send these values
    // to another object.
    rows[4].type = 8;
    rows[4].magnitude = 4.36;
    rows[4].major_axis_arcmin = 177.83;
    ngc_build_counts counts;
    const auto records = ngc_records_from_opengc(rows, counts);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].number, 61);
    // Part A at 4.1 degrees stands for NGC 61 although part B is listed before it, so the choice
    // goes by the identifier and not by the order of the rows.
    EXPECT_FLOAT_EQ(records[0].ra_deg, 4.1f);
    EXPECT_EQ(records[1].number, 224);
    EXPECT_NE(records[1].catalogue, 0);
    EXPECT_FLOAT_EQ(records[1].ra_deg, 10.6848f);
    EXPECT_FLOAT_EQ(records[1].dec_deg, 41.2691f);
    EXPECT_EQ(records[1].type, 8);
    EXPECT_FLOAT_EQ(records[1].magnitude, 4.36f);
    EXPECT_EQ(records[2].number, 10);
    // A catalogue of 0 means IC and any other value NGC. IC 10 comes last although its row was
    // first and its number is the smallest: the NGC objects go before the IC ones, each group by
    // number.
    EXPECT_EQ(records[2].catalogue, 0);
    EXPECT_EQ(records[2].magnitude, 99.0f);  // unknown
    EXPECT_EQ(counts.ngc, 2);
    EXPECT_EQ(counts.ic, 1);
    EXPECT_EQ(counts.components_dropped, 3);
    EXPECT_EQ(counts.rejected, 4);

    const auto messier = messier_objects_from_opengc(rows);
    // The Messier number comes from the row's name, "M 31". M 40 has such a name too but no NGC or
    // IC identifier to point to, so it gets no entry.
    ASSERT_EQ(messier.size(), 1u);
    EXPECT_EQ(messier.at(31), (ngc_key{false, 224}));
}

// A line holds a prefix, an identifier and the name inside _("..."); what follows the closing
// bracket is a remark and is ignored. Comments, blank lines, a name without the marker, an
// unclosed quote and an empty name all give false.
TEST(stellarium_names, line_columns_and_quoting) {
    stellarium_name e;
    ASSERT_TRUE(
        parse_stellarium_name_line("NGC  224             _(\"Andromeda Galaxy\") # NED, DSW", e));
    EXPECT_EQ(e.prefix, "NGC");
    EXPECT_EQ(e.id, "224");
    EXPECT_EQ(e.name, "Andromeda Galaxy");
    // After the C++ escapes the line itself reads _("\"γ\" Cas Nebula"), so the parser must not
    // take an escaped quote for the end of the name, and must remove the backslashes.
    ASSERT_TRUE(parse_stellarium_name_line("IC   59              _(\"\\\"γ\\\" Cas Nebula\")", e));
    EXPECT_EQ(e.name, "\"γ\" Cas Nebula");
    EXPECT_FALSE(parse_stellarium_name_line("#  1 -  5  string prefix", e));
    EXPECT_FALSE(parse_stellarium_name_line("", e));
    EXPECT_FALSE(parse_stellarium_name_line("NGC  1                \"no marker\"", e));
    EXPECT_FALSE(parse_stellarium_name_line("NGC  1               _(\"unterminated", e));
    EXPECT_FALSE(parse_stellarium_name_line("NGC  1               _(\"\")", e));
}

// Four names survive from ten entries. The second name of NGC 224 is passed over, M 8 reaches NGC
// 6523 through the Messier map, and the rest fall out because they lead to no object in the set.
// The result is ordered like the catalogue, NGC by number and then IC, not like the lines.
TEST(stellarium_names, first_name_of_each_catalogued_object) {
    const std::vector<std::string> lines = {
        "# Stellarium DSO Catalog Names",
        "NGC  7293            _(\"Helix Nebula\") # WK",
        "NGC  224             _(\"Andromeda Galaxy\") # NED",
        "NGC  224             _(\"Andromeda Nebula\") # WK",
        "IC   10              _(\"Starburst Galaxy\")",
        "M    8               _(\"Lagoon Nebula\") # WK",
        "M    31              _(\"Great Spiral\")",  // NGC 224 has its own line
        "M    45              _(\"Pleiades\")",      // no NGC object
        "PGC  2557            _(\"Not an NGC name\")",
        "NGC  5194A           _(\"A part\")",
        "NGC  9000            _(\"Not in the catalogue\")",
    };
    // The first member of a key tells IC from NGC, so {true, 10} is IC 10. A name is kept only if
    // its key is in this set, which is why NGC 9000 is missing from the result.
    const std::set<ngc_key> present = {{false, 224}, {false, 6523}, {false, 7293}, {true, 10}};
    const std::map<int, ngc_key> messier = {{8, {false, 6523}}, {31, {false, 224}}};
    const auto names = ngc_names_from_stellarium(lines, present, messier);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].number, 224);
    EXPECT_EQ(names[0].name, "Andromeda Galaxy");
    EXPECT_EQ(names[1].number, 6523);
    EXPECT_EQ(names[1].name, "Lagoon Nebula");
    EXPECT_EQ(names[2].number, 7293);
    EXPECT_TRUE(names[3].ic);
    EXPECT_EQ(names[3].number, 10);
}

// The builder on a small OpenNGC database and names file, read back with the file readers.
TEST(build_ngc_tool, builds_both_files_from_fixtures) {
    const std::string tool = built_tool_path("build_ngc");
    const std::string sqlite = program_on_path("sqlite3");
    if (tool.empty() || sqlite.empty()) GTEST_SKIP() << "needs build_ngc and the sqlite3 program";
    scratch_directory dir;
    const std::string db = dir.file("OpenNGC.kscat");
    // sqlite3 creates the database file and runs the statements given as its argument. Columns not
    // named in the INSERT stay NULL, as do the magnitudes written so; M 40 is there to be left
    // out, which makes three records of four rows.
    ASSERT_EQ(run_program({sqlite, db,
                           "CREATE TABLE cat(hash, oid, type INT, ra REAL, dec REAL, magnitude "
                           "REAL, name TEXT, long_name TEXT, catalog_identifier TEXT, major_axis "
                           "REAL, minor_axis REAL, position_angle REAL, flux REAL, trixel INT, "
                           "res_1, res_2, res_3, res_4, catalog INT);"
                           "INSERT INTO cat(type, ra, dec, magnitude, name, catalog_identifier, "
                           "major_axis) VALUES"
                           "(8, 10.6847916666667, 41.2690555555556, 4.36, 'M 31', 'NGC0224', "
                           "177.83),"
                           "(5, 98.1408, 5.1283, NULL, 'NGC 2246', 'NGC2246', NULL),"
                           "(8, 5.07225, 59.3037777777778, 13.6, 'IC 10', 'IC0010', 6.76),"
                           "(5, 185.55, 58.08, NULL, 'M 40', 'M 40', NULL);"},
                          dir.file("sqlite.log")),
              0);
    const std::string names = dir.file("stellarium_names.dat");
    {
        std::FILE* f = std::fopen(names.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(
            "# comment\nNGC  224             _(\"Andromeda Galaxy\") # NED\n"
            "IC   10              _(\"Starburst Galaxy\")\n",
            f);
        // Closing writes out the buffered text; the program started below would otherwise find an
        // empty or partial file.
        std::fclose(f);
    }
    const std::string out = dir.file("out");
    std::filesystem::create_directory(out);
    ASSERT_EQ(run_program({tool, "--opengc", db, "--names", names, out}, dir.file("tool.log")), 0);

    std::vector<ngc_record> records;
    ASSERT_TRUE(read_ngc_file(out + "/ngc.dat", records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].number, 224);
    EXPECT_FLOAT_EQ(records[0].ra_deg, 10.684792f);
    EXPECT_FLOAT_EQ(records[0].major_axis_arcmin, 177.83f);
    EXPECT_EQ(records[1].number, 2246);
    // NGC 2246 has a NULL magnitude in the database, which must arrive as 99 and not as 0, a very
    // bright object.
    EXPECT_EQ(records[1].magnitude, 99.0f);
    EXPECT_EQ(records[2].catalogue, 0);
    std::vector<ngc_name> read_names;
    ASSERT_TRUE(read_ngc_names_file(out + "/names.dat", read_names));
    // Two names for three records: an object without a name, here NGC 2246, simply has no entry.
    ASSERT_EQ(read_names.size(), 2u);
    EXPECT_EQ(read_names[0].name, "Andromeda Galaxy");
    EXPECT_TRUE(read_names[1].ic);

    // An output directory that does not exist fails rather than reporting counts.
    EXPECT_NE(run_program({tool, "--opengc", db, "--names", names, dir.file("absent/dir")},
                          dir.file("absent.log")),
              0);
    // A file that is no OpenNGC database fails and says so.
    EXPECT_NE(run_program({tool, "--opengc", names, "--names", names, out}, dir.file("bad.log")),
              0);
}

// The real packages, where they are installed (CI installs them).
TEST(build_ngc_tool, real_catalogue_holds_m31_as_ngc_224) {
    const std::string tool = built_tool_path("build_ngc");
    const char* opengc = "/usr/share/kstars/OpenNGC.kscat";
    const char* names = "/usr/share/stellarium/nebulae/default/names.dat";
    if (tool.empty() || !std::filesystem::exists(opengc) || !std::filesystem::exists(names))
        GTEST_SKIP() << "kstars-data or stellarium-data is not installed";
    scratch_directory dir;
    ASSERT_EQ(run_program({tool, dir.path.string()}, dir.file("tool.log")), 0);
    std::vector<ngc_record> records;
    ASSERT_TRUE(read_ngc_file(dir.file("ngc.dat"), records));
    int ngc = 0, ic = 0;
    const ngc_record* m31 = nullptr;
    for (const ngc_record& r : records) {
        // The conditional picks the counter itself, not a copy of it, so the increment lands in
        // ngc or ic.
        ++(r.catalogue ? ngc : ic);
        // The pointer leads into records, which must not grow or be reassigned while m31 is in
        // use.
        if (r.catalogue && r.number == 224) m31 = &r;
    }
    EXPECT_GT(ngc, 7800);
    // The NGC numbers end at 7840 and the IC numbers at 5386. With one record per object the
    // counts cannot pass these limits, so a larger count would mean that parts or repeated rows
    // had slipped through.
    EXPECT_LE(ngc, 7840);
    EXPECT_GT(ic, 5300);
    EXPECT_LE(ic, 5386);
    // This check stops the test before the pointer is followed. The right ascension expected below
    // is 42m 44.3s = 0.71231 h, times 15 = 10.6846 degrees.
    ASSERT_NE(m31, nullptr);
    // M31 at 00h42m44.3s +41d16m09s (J2000)
    EXPECT_NEAR(m31->ra_deg, 10.6846, 0.01);
    EXPECT_NEAR(m31->dec_deg, 41.2692, 0.01);

    std::vector<ngc_name> read_names;
    ASSERT_TRUE(read_ngc_names_file(dir.file("names.dat"), read_names));
    int named_ngc = 0;
    std::string m31_name;
    for (const ngc_name& n : read_names) {
        // IC names are skipped before the count, and also because an IC object numbered 224 could
        // otherwise be taken for M31.
        if (n.ic) continue;
        ++named_ngc;
        if (n.number == 224) m31_name = n.name;
    }
    EXPECT_GT(named_ngc, 400);
    EXPECT_EQ(m31_name, "Andromeda Galaxy");
}

}  // namespace
