#pragma once
// Readers of the public constellation data the data builder joins into "constellation_HIP.dat":
// d3-celestial's names, label positions and boundaries, stellarium-data's stick figures and
// English names.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "deep_sky/constellation_format.h"

struct d3_constellation {
    std::string abbreviation;
    std::string name;  // IAU (Latin) name
    std::string genitive;
    std::string name_ja;  // without the closing 座, which the drawing adds
    std::string name_ja_full;
    float label_ra_deg = 0;
    float label_dec_deg = 0;
};

// d3-celestial "constellations.json": one feature per constellation, id the abbreviation,
// geometry the label position. Serpens comes twice (head and tail).
bool read_d3_constellations(std::string_view json, std::vector<d3_constellation>& constellations,
                            std::string* error = nullptr);

struct d3_boundary {
    std::string abbreviation;
    std::vector<constellation_boundary_point> points;  // open ring, degrees, RA 0..360
};

// d3-celestial "constellations.bounds.json": the outer ring of each Polygon, one entry per polygon
// of a MultiPolygon; the ring's closing point (a repeat of its first) is dropped.
bool read_d3_boundaries(std::string_view json, std::vector<d3_boundary>& boundaries,
                        std::string* error = nullptr);

// stellarium "constellationship.fab": "Abr n a1 b1 ... an bn", n segments between HIP stars.
// Segments that continue at the end of the one before are chained into one polyline. Lines whose
// count does not match their numbers are left out and counted in malformed.
std::map<std::string, std::vector<std::vector<std::int32_t>>> read_constellationship(
    std::string_view text, std::size_t* malformed = nullptr);

// stellarium "constellation_names.eng.fab": "Abr<TAB>"Name"<TAB>_("Name")".
std::map<std::string, std::string> read_constellation_names_fab(std::string_view text);

struct built_constellations {
    std::vector<constellation_file_record> records;  // in the order of the d3 features
    std::vector<std::string> unmatched;              // abbreviations given up, with the reason
};

// One record per d3 feature. The k-th feature of an abbreviation takes the k-th boundary of it;
// the stick figure goes with the first feature of its constellation only.
built_constellations build_constellations(
    const std::vector<d3_constellation>& constellations, const std::vector<d3_boundary>& boundaries,
    const std::map<std::string, std::vector<std::vector<std::int32_t>>>& figures,
    const std::map<std::string, std::string>& english_names);
