/*
 * Feeds small JSON and text samples to the constellation readers, then joins their results by
 * abbreviation into records and passes those through the file encoder and decoder. The samples
 * share their abbreviations, so that one set covers the plain case (Ori), a constellation in two
 * parts (Ser), one with missing data (Lep) and one to be refused (Xyz). A change to a sample
 * therefore affects several tests at once.
 */
#include "tools/lib/constellation_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* d3_constellations_json = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","id":"Ori","properties":{"name":"Orion","gen":"Orionis","ja":"オリオン座"},
  "geometry":{"type":"Point","coordinates":[83.5,5]}},
 {"type":"Feature","id":"Ser","properties":{"name":"Serpens","gen":"Serpentis","ja":"へび座"},
  "geometry":{"type":"Point","coordinates":[-124,8]}},
 {"type":"Feature","id":"Ser","properties":{"name":"Serpens","gen":"Serpentis","ja":"へび座"},
  "geometry":{"type":"Point","coordinates":[-85,-5]}},
 {"type":"Feature","id":"Xyz","properties":{"name":"Nothing"},
  "geometry":{"type":"Point","coordinates":[0,0]}},
 {"type":"Feature","id":"Lep","properties":{"gen":"Leporis"},
  "geometry":{"type":"Point","coordinates":[82,-19]}}
]})";

// Ori has a closed outer ring and a second, inner ring; the rings of Ser are left open; Lep has
// too few points to enclose an area.
const char* d3_bounds_json = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","id":"Ori","geometry":{"type":"Polygon",
  "coordinates":[[[75,10],[90,10],[90,-10],[75,-10],[75,10]],[[80,0],[81,0],[81,1]]]}},
 {"type":"Feature","id":"Ser","geometry":{"type":"MultiPolygon",
  "coordinates":[[[[-130,0],[-120,0],[-120,10]]],[[[-90,-10],[-80,-10],[-80,0],[-90,0]]]]}},
 {"type":"Feature","id":"Lep","geometry":{"type":"Polygon","coordinates":[[[1,2],[3,4]]]}}
]})";

// The number after the abbreviation counts segments, and each segment needs two star numbers, so
// Ori 4 is followed by eight.
const char* constellationship_fab =
    "Ori 4  26727 26311 26311 25930 27989 26727 24436 25930\n"
    "Ser 2  77070 76276 76276 77233\n"
    "Lep 2  1 2 3\n"  // three numbers for two segments
    "# a comment\n";

}  // namespace

TEST(read_constellationship, segments_chain_into_polylines) {
    std::size_t malformed = 0;
    const auto figures = read_constellationship(constellationship_fab, &malformed);
    EXPECT_EQ(malformed, 1u);
    ASSERT_EQ(figures.count("Lep"), 0u);
    // A segment joins the line only when it starts at the star where the previous one ended. The
    // third one ends at 26727, which the first line already holds, but it still opens a new line.
    const std::vector<std::vector<std::int32_t>> orion = {
        {26727, 26311, 25930}, {27989, 26727}, {24436, 25930}};
    EXPECT_EQ(figures.at("Ori"), orion);
    EXPECT_EQ(figures.at("Ser"), (std::vector<std::vector<std::int32_t>>{{77070, 76276, 77233}}));
}

TEST(read_d3_boundaries, outer_rings_open_and_one_per_polygon) {
    std::vector<d3_boundary> boundaries;
    ASSERT_TRUE(read_d3_boundaries(d3_bounds_json, boundaries));
    ASSERT_EQ(boundaries.size(), 3u);            // Lep's ring of two points is no polygon
    EXPECT_EQ(boundaries[0].points.size(), 4u);  // closing repeat dropped, inner ring ignored
    EXPECT_EQ(boundaries[1].abbreviation, "Ser");
    // The source gives longitudes from -180 to 180 and the reader turns them into 0 to 360, so
    // -130 becomes 230.
    EXPECT_FLOAT_EQ(boundaries[1].points[0].ra_deg, 230.0f);
    EXPECT_EQ(boundaries[2].points.size(), 4u);
    EXPECT_FLOAT_EQ(boundaries[2].points[0].ra_deg, 270.0f);
}

TEST(build_constellations, serpens_in_two_records_and_japanese_without_seiza) {
    std::vector<d3_constellation> constellations;
    std::vector<d3_boundary> boundaries;
    ASSERT_TRUE(read_d3_constellations(d3_constellations_json, constellations));
    ASSERT_TRUE(read_d3_boundaries(d3_bounds_json, boundaries));
    const auto figures = read_constellationship(constellationship_fab);
    const std::map<std::string, std::string> english = {{"Lep", "Lepus"}};

    const built_constellations built =
        build_constellations(constellations, boundaries, figures, english);
    ASSERT_EQ(built.records.size(), 4u);
    // Lep has neither a usable outline nor a figure and still gets a record, so lacking those is
    // not what rules Xyz out.
    ASSERT_EQ(built.unmatched.size(), 1u);  // Xyz
    const auto& ori = built.records[0];
    // The short name drops the closing character that means constellation, while the second name
    // keeps it.
    EXPECT_EQ(ori.name_ja, "オリオン");
    EXPECT_EQ(ori.second_name_ja, "オリオン座");
    EXPECT_EQ(ori.second_name_en, "Orionis");
    EXPECT_EQ(ori.stick_lines.size(), 3u);
    EXPECT_EQ(ori.boundary.size(), 4u);

    const auto& head = built.records[1];
    const auto& tail = built.records[2];
    EXPECT_EQ(head.abbreviation, "Ser");
    EXPECT_EQ(tail.abbreviation, "Ser");
    // Each Serpens label must go with its own outline: 236 lies within 230 to 240, and 275 within
    // 270 to 280. A swap would put both names in the wrong part of the sky.
    EXPECT_FLOAT_EQ(head.label_ra_deg, 236.0f);
    EXPECT_FLOAT_EQ(tail.label_ra_deg, 275.0f);
    EXPECT_EQ(head.stick_lines.size(), 1u);  // the figure is drawn once
    EXPECT_TRUE(tail.stick_lines.empty());
    EXPECT_FLOAT_EQ(head.boundary[0].ra_deg, 230.0f);
    EXPECT_FLOAT_EQ(tail.boundary[0].ra_deg, 270.0f);

    const auto& lep = built.records[3];
    EXPECT_EQ(lep.name_en, "Lepus");  // from stellarium where d3 has no name
    // With no Japanese name in the source, the English one stands in, so the label is not blank.
    EXPECT_EQ(lep.name_ja, "Lepus");
    EXPECT_TRUE(lep.boundary.empty());

    // Read back as the program reads the file.
    const auto back = decode_constellation_file(encode_constellation_file(built.records));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[2].abbreviation, "Ser");
    ASSERT_EQ(back[2].boundary.size(), 4u);
    // Boundary angles may lose their last digits on the way through the file, while the star
    // numbers below must return exactly.
    EXPECT_NEAR(back[2].boundary[1].ra_deg, 280.0f, 1e-4);
    EXPECT_EQ(back[0].stick_lines, ori.stick_lines);
}

TEST(read_constellation_names_fab, names_between_quotes) {
    // The third column repeats the name in quotes, so only the first quoted text may count. An
    // entry with an empty name is left out.
    const auto names = read_constellation_names_fab(
        "Aql\t\"Aquila\"\t_(\"Aquila\")\nCMa\t\"Canis Major\"\t_(\"Canis Major\")\nBad\t\"\"\n");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names.at("CMa"), "Canis Major");
}
