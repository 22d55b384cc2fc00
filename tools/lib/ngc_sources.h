#pragma once
// From the public sources to the NGC catalogue files: the OpenNGC object table (as KStars ships
// it) and the common names of Stellarium's nebula catalogue. The SQLite access itself stays in
// the builder tool; these functions take the rows it reads.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deep_sky/ngc_format.h"

// One row of the OpenNGC table "cat".
struct opengc_row {
    std::string identifier;  // catalog_identifier: "NGC0224", "IC0010", "NGC0061A", "IC0080 NED01"
    std::string name;        // name: "NGC 224" or, for a Messier object, "M 31"
    double ra_deg = 0.0;
    double dec_deg = 0.0;
    int type = 255;
    std::optional<double> magnitude;
    std::optional<double> major_axis_arcmin;
};

struct opengc_designation {
    bool ic = false;
    int number = 0;
    bool component = false;  // a lettered or NED-numbered part of the object
};

// Nothing for an identifier that names neither an NGC nor an IC object.
std::optional<opengc_designation> parse_opengc_identifier(std::string_view identifier);

struct ngc_build_counts {
    int ngc = 0;
    int ic = 0;
    int components_dropped = 0;  // parts of an object that has its own row, or a second part
    int rejected = 0;            // unknown identifier, number out of range, position out of range
};

// One record per catalogue and number, NGC objects first, each in increasing number. An object's
// own row is preferred; an object known only by its parts takes its first part.
std::vector<ngc_record> ngc_records_from_opengc(const std::vector<opengc_row>& rows,
                                                ngc_build_counts& counts);

using ngc_key = std::pair<bool, int>;  // {ic, number}

// Messier number to the NGC or IC object of the same row.
std::map<int, ngc_key> messier_objects_from_opengc(const std::vector<opengc_row>& rows);

// One line of Stellarium's "names.dat": prefix in bytes 1-5, id in 6-20, then _("name").
struct stellarium_name {
    std::string prefix;
    std::string id;
    std::string name;
};

// False for comment, blank and malformed lines.
bool parse_stellarium_name_line(std::string_view line, stellarium_name& entry);

// The first listed name of every NGC and IC object present in the catalogue, NGC objects first,
// each in increasing number. A Messier line names its NGC or IC object when no line of that
// object's own designation does.
std::vector<ngc_name> ngc_names_from_stellarium(const std::vector<std::string>& lines,
                                                const std::set<ngc_key>& present,
                                                const std::map<int, ngc_key>& messier);
