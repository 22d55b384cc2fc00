#pragma once
// The GeoJSON feature collections of the d3-celestial catalogues, shared by the star and the
// constellation builders.
#include <string>
#include <string_view>

#include "foundation/json_document.h"

// The parts of one feature a builder reads; each null when absent.
struct geojson_feature {
    const json_value* id = nullptr;
    const json_value* properties = nullptr;
    const json_value* geometry = nullptr;
    const json_value* coordinates = nullptr;  // of the geometry
};

geojson_feature geojson_feature_parts(const json_value& feature);

// Parses json into document and gives its "features" array; null (with the error) when the
// text is no JSON or holds no such array.
const json_value* geojson_features(std::string_view json, json_value& document, std::string* error);

// A GeoJSON longitude (-180..180 degrees) as right ascension in [0, 360) degrees.
float normalised_ra_deg(double longitude);
