/*
 * Checks the way from an SBDB export to three data files, stage by stage. Literal strings exercise
 * the name splitter and the JSON parser, the parsed bodies then go through the builder in memory,
 * and finally the built program runs as a process of its own and the file readers read back what
 * it wrote. One fixture feeds both the in-memory and the program test, so a row added to it
 * changes the expected counts in both. The program tests use a fresh scratch directory each and
 * are skipped where the program, or the installed catalogue, is absent.
 */
#include "tools/lib/minor_planet_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "tool_runner.h"

namespace {

// A small export in the shape of the KStars file: the same fields, rows of strings and nulls.
const char* export_fixture =
    R"json({"signature":{"source":"NASA/JPL SBDB (Small-Body DataBase) Query API","version":"1.0"},
"fields":["full_name","neo","H","G","diameter","extent","albedo","rot_per","orbit_id","epoch_mjd","e","a","q","i","om","w","ma","per_y","moid","class"],
"data":[
["     1 Ceres (A801 AA)","N","3.33","0.12","939.4",null,"0.090","9.07","48","59800",".07863575691875528","2.766619044655007","2.549","10.58679512153367","80.2664361119415","73.53162522557164","334.3271698971151","4.60","1.58","MBA"],
["  2060 Chiron (1977 UB)","N","5.8",null,null,null,null,null,"1","59800",".379","13.64","8.47","6.93","209.3","339.2","175.0","50.4","7.9","CEN"],
["  1804 \u00c5sa (1932 CA)","N","9",null,null,null,null,null,"1","59800",".1","2.5","2.2","3","10","20","30","4","1","MBA"],
["       (1927 LA)","N","12",null,null,null,null,null,"1","59800",".2","2.6","2.1","4","11","21","31","4","1","MBA"],
["134340 Pluto (1930 BM)","N","-0.4",null,null,null,null,null,"1","54000",".25","39.44","29.57","17.08","110.37","112.59","25.24","247.7","28.6","TNO"],
["136199 Eris (2003 UB313)","N","-1.1",null,null,null,null,null,"1","59800",".4319675434449865","68.11758508305886","38.69","43.79365695687871","36.05669656594603","151.1481824704079","208.102573839835","562.2","37.7","TNO"],
[" 15760 Albion (1992 QB1)","N","7.1",null,null,null,null,null,"1","59800",".07","44.2","41.1","2.19","359.4","6.9","38.6","294","40","TNO"],
["       (1993 RP)","N","9",null,null,null,null,null,"1","59800",".11","39.3","35","2.6","14.4","100","3","246","34","TNO"],
["       (2002 PD153)","N","9",null,null,null,null,null,"1","59800",".11",null,"35","2.6","14.4","100","3","246","34","TNO"],
["  9999 Hyperbola (2020 XX)","N","9",null,null,null,null,null,"1","59800","1.2","-3","1","2","3","4","5",null,"1","MBA"]
],"count":"10"})json";

// A full name splits into a leading number, a name and the bracketed designation; a part that is
// absent comes back as 0 or an empty string, not as a failure. In "(1993 RP)" the digits stand
// inside the brackets, so the number stays 0 instead of becoming 1993. "De Sitter" shows that the
// name runs up to the bracket, not to the next blank.
TEST(sbdb_full_name, splits_number_name_and_provisional_designation) {
    struct expect {
        const char* full;
        long number;
        const char* name;
        const char* provisional;
    };
    const expect cases[] = {
        {"     1 Ceres (A801 AA)", 1, "Ceres", "A801 AA"},
        {"       (1993 RP)", 0, "", "1993 RP"},
        {"  4015 Wilson-Harrington (1979 VA)", 4015, "Wilson-Harrington", "1979 VA"},
        {"  1686 De Sitter (1935 SR1)", 1686, "De Sitter", "1935 SR1"},
        {"486958 Arrokoth (2014 MU69)", 486958, "Arrokoth", "2014 MU69"},
        {" 12345 (1993 AB)", 12345, "", "1993 AB"},
        {"", 0, "", ""},
    };
    for (const expect& c : cases) {
        SCOPED_TRACE(c.full);
        const sbdb_designation d = parse_sbdb_full_name(c.full);
        EXPECT_EQ(d.number, c.number);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.provisional, c.provisional);
    }
}

// Some of these texts are not JSON at all, others are sound JSON of the wrong shape. The field
// list without "ma" is refused although it has no rows, so a required field is missed from the
// list itself, before any body needs it. The row that is a bare 7 fails because a row has to be an
// array.
TEST(sbdb_export, malformed_text_is_refused_with_a_reason) {
    std::vector<sbdb_body> bodies;
    std::string error;
    const std::string cases[] = {
        "",
        "{\"fields\":[\"full_name\"],\"data\":[",  // truncated
        "[1,2,3]",                                 // not an object
        R"({"fields":["full_name","class","epoch_mjd","e","a","i","om","w"],"data":[]})",  // no
                                                                                           // "ma"
        R"({"fields":["full_name","class","epoch_mjd","e","a","i","om","w","ma"],"data":[7]})",
        R"({"data":[], "fields":"x"})",
        std::string(100, '[') + std::string(100, ']'),  // nested too deep
        R"({"fields":[],"data":[]} trailing)",
        R"({"fields":["a\q"],"data":[]})",  // bad escape
    };
    for (const std::string& text : cases) {
        // Cut to 60 characters so that the case of 200 brackets does not flood a failure message.
        SCOPED_TRACE(text.substr(0, 60));
        // Emptied each time round; otherwise the reason left by the previous text would satisfy
        // the check below.
        error.clear();
        EXPECT_FALSE(parse_sbdb_export(text, bodies, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(sbdb_export, reads_fields_by_name_in_any_order) {
    std::vector<sbdb_body> bodies;
    std::string error;
    // Here "data" comes before "fields", so the rows have to be held until the field list tells
    // what their columns mean. The columns "junk" and "unused" are not wanted and must be passed
    // over without shifting the others.
    ASSERT_TRUE(parse_sbdb_export(
        R"json({"data":[["TNO", 3.5, "x", "59000", "0.1", "40", "1", "2", "3", "4", "  5 Five (1)"]],
            "fields":["class","ma","junk","epoch_mjd","e","a","i","om","w","unused","full_name"]})json",
        bodies, error))
        << error;
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].orbit_class, "TNO");
    EXPECT_EQ(bodies[0].full_name, "  5 Five (1)");
    EXPECT_EQ(bodies[0].mean_anomaly_deg, 3.5);  // a JSON number as well as a string
    // The sixth value, "40", belongs to the sixth field name, "a".
    EXPECT_EQ(bodies[0].semi_major_axis_au, 40.0);
}

// Each of the ten rows has one fate: three asteroids, three TNOs, one asteroid dropped for want of
// a number, two without usable elements, and Pluto, which is left out and appears in neither
// counter. 3 + 3 + 1 + 2 + 1 = 10, so a new fixture row must show up in one of these numbers.
TEST(minor_planet_build, sorts_objects_into_the_two_files_and_names_the_numbered) {
    std::vector<sbdb_body> bodies;
    std::string error;
    ASSERT_TRUE(parse_sbdb_export(export_fixture, bodies, error)) << error;
    ASSERT_EQ(bodies.size(), 10u);
    // The parser keeps the row whose "a" is null and leaves the value unset; leaving such a body
    // out is the builder's task.
    EXPECT_FALSE(bodies[8].semi_major_axis_au.has_value());

    const std::map<std::string, std::string> japanese = {{"Ceres", "ケレス"},
                                                         {"Eris", "エリス(エリス)"}};
    const minor_planet_build build =
        build_minor_planet_files(bodies, [&](const std::string& english) {
            const auto it = japanese.find(english);
            // An empty string stands for "no translation", and the builder passes it on as it is:
            // Åsa's Japanese name below is empty.
            return it == japanese.end() ? std::string() : it->second;
        });

    ASSERT_EQ(build.asteroids.size(), 3u);  // Ceres, Chiron, Åsa
    EXPECT_EQ(build.asteroids[0].number, 1);
    // Chiron (2060) comes before Åsa (1804), so the records are not sorted by number, unlike the
    // names further down. They follow the fixture's rows, which here is also the order of rising
    // H.
    EXPECT_EQ(build.asteroids[1].number, 2060);
    ASSERT_EQ(build.tnos.size(), 3u);  // Eris, Albion, (1993 RP); never Pluto
    EXPECT_EQ(build.tnos[0].number, 136199);
    EXPECT_EQ(build.tnos[1].number, 15760);
    // A TNO without a number is kept with 0 in its place, whereas the unnumbered asteroid (1927
    // LA) is dropped. So 0 does not identify one object in the TNO list.
    EXPECT_EQ(build.tnos[2].number, 0);  // provisional designation only
    EXPECT_EQ(build.unnumbered_asteroids_dropped, 1);
    EXPECT_EQ(build.without_elements, 2);  // no semi-major axis; not bound

    const minor_planet_elements& ceres = build.asteroids[0];
    // The export gives a modified Julian date and the record a Julian date: 59800 + 2400000.5 =
    // 2459800.5.
    EXPECT_DOUBLE_EQ(ceres.epoch_jd, 2459800.5);
    EXPECT_FLOAT_EQ(ceres.eccentricity, 0.07863576f);
    EXPECT_FLOAT_EQ(ceres.inclination_deg, 10.586795f);
    EXPECT_FLOAT_EQ(ceres.ascending_node_deg, 80.266436f);
    EXPECT_FLOAT_EQ(ceres.perihelion_argument_deg, 73.531626f);
    EXPECT_FLOAT_EQ(ceres.mean_anomaly_deg, 334.32717f);
    // The record holds the mean motion instead of the semi-major axis, so the axis is recovered
    // from it and compared with the export's 2.766619 AU. The tolerance leaves room for the
    // rounding on the way there and back.
    EXPECT_NEAR(semi_major_axis_from_mean_motion(ceres.mean_motion_deg_per_day), 2.766619, 1e-5);

    // Six records but five names: (1993 RP) has a record and no name. Hyperbola has both a number
    // and a name, yet is absent because its orbit was refused.
    ASSERT_EQ(build.names.size(), 5u);  // by number: Ceres, Åsa, Chiron, Albion, Eris
    EXPECT_EQ(build.names[0].english, "Ceres");
    EXPECT_TRUE(build.names[0].dwarf);
    EXPECT_TRUE(build.names[0].major);
    EXPECT_EQ(build.names[0].japanese, "ケレス");
    EXPECT_EQ(build.names[1].english, "\xC3\x85sa");
    EXPECT_FALSE(build.names[1].major);
    EXPECT_EQ(build.names[1].japanese, "");
    EXPECT_EQ(build.names[4].number, 136199);
    EXPECT_TRUE(build.names[4].dwarf);
    EXPECT_EQ(build.names[4].japanese, "エリス");  // the bracketed alternative is dropped
    for (const auto& n : build.names) EXPECT_NE(n.number, pluto_number);
}

// The builder on the fixture, read back with the file readers.
TEST(build_minor_planets_tool, builds_the_three_files_from_a_fixture) {
    const std::string tool = built_tool_path("build_minor_planets");
    if (tool.empty()) GTEST_SKIP() << "build_minor_planets is not built";
    scratch_directory dir;
    const std::string source = dir.file("asteroids.dat");
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the program starts.
    std::ofstream(source, std::ios::binary) << export_fixture;
    const std::string out = dir.file("out");
    // The program expects its output directory to exist; the run into "absent/dir" below has to
    // fail.
    std::filesystem::create_directory(out);
    // No file "none.qm" was made, so this run also shows that a missing translation file does not
    // stop the build.
    ASSERT_EQ(run_program({tool, "--asteroids", source, "--japanese", dir.file("none.qm"), out},
                          dir.file("tool.log")),
              0);
    std::vector<minor_planet_elements> mp, tno;
    ASSERT_TRUE(read_minor_planet_file(out + "/mp.dat", mp));
    ASSERT_TRUE(read_minor_planet_file(out + "/TNO.dat", tno));
    EXPECT_EQ(mp.size(), 3u);
    EXPECT_EQ(tno.size(), 3u);
    std::vector<small_object_name> names;
    ASSERT_TRUE(read_small_object_names_file(out + "/small_objects_name.dat", names));
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0].english, "Ceres");
    EXPECT_EQ(names[0].japanese, "Ceres");  // no translation file: the English name stands

    EXPECT_NE(
        run_program({tool, "--asteroids", source, dir.file("absent/dir")}, dir.file("absent.log")),
        0);
    // Opening the file again empties it, which leaves a truncated export in place of the good one.
    // The output was read back above, so this run can no longer disturb those checks.
    std::ofstream(source, std::ios::binary) << "{\"fields\":";
    EXPECT_NE(run_program({tool, "--asteroids", source, out}, dir.file("bad.log")), 0);
}

// The real package, where it is installed (CI installs it).
TEST(build_minor_planets_tool, real_catalogue_holds_ceres_as_number_one) {
    const std::string tool = built_tool_path("build_minor_planets");
    if (tool.empty() || !std::filesystem::exists("/usr/share/kstars/asteroids.dat"))
        GTEST_SKIP() << "kstars-data is not installed";
    scratch_directory dir;
    // Given nothing but the output directory, the program has to find its source by itself.
    ASSERT_EQ(run_program({tool, dir.path.string()}, dir.file("tool.log")), 0);
    std::vector<minor_planet_elements> mp, tno;
    ASSERT_TRUE(read_minor_planet_file(dir.file("mp.dat"), mp));
    ASSERT_TRUE(read_minor_planet_file(dir.file("TNO.dat"), tno));
    EXPECT_GT(mp.size(), 2500u);
    EXPECT_GT(tno.size(), 4000u);
    // The size checks above let the test go on after a failure, so this one must stop it before
    // mp[0] is read.
    ASSERT_FALSE(mp.empty());
    EXPECT_EQ(mp[0].number, 1);
    // Ceres: a = 2.77 AU, e = 0.079, i = 10.6 deg
    EXPECT_NEAR(semi_major_axis_from_mean_motion(mp[0].mean_motion_deg_per_day), 2.77, 0.01);
    EXPECT_NEAR(mp[0].eccentricity, 0.079, 0.005);
    EXPECT_NEAR(mp[0].inclination_deg, 10.6, 0.1);
    for (const auto& e : mp) EXPECT_NE(e.number, pluto_number);
    // Unnumbered objects all fall together on the entry 0, which does no harm since the set serves
    // only to look up known numbers.
    std::set<long> in_tno;
    for (const auto& e : tno) {
        EXPECT_NE(e.number, pluto_number);
        in_tno.insert(e.number);
    }
    // Large bodies, Eris (136199) among them, whose absence would mean that the sorting by orbit
    // class had gone wrong.
    for (long large : {136199L, 136108L, 90377L, 136472L, 90482L, 50000L, 20000L})
        EXPECT_TRUE(in_tno.contains(large)) << large;

    std::vector<small_object_name> names;
    ASSERT_TRUE(read_small_object_names_file(dir.file("small_objects_name.dat"), names));
    EXPECT_GT(names.size(), 2000u);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0].number, 1);
    EXPECT_EQ(names[0].english, "Ceres");
    EXPECT_TRUE(names[0].dwarf);
}

}  // namespace
