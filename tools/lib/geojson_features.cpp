/*
 * Finds the features of a parsed collection and hands out pointers to their parts; these refer
 * into the caller's json_value, which must outlive them.
 */
#include "tools/lib/geojson_features.h"

#include <cmath>

geojson_feature geojson_feature_parts(const json_value& feature) {
    geojson_feature parts;
    parts.id = feature.find("id");
    parts.properties = feature.find("properties");
    parts.geometry = feature.find("geometry");
    parts.coordinates = parts.geometry ? parts.geometry->find("coordinates") : nullptr;
    return parts;
}

const json_value* geojson_features(std::string_view json, json_value& document,
                                   std::string* error) {
    if (!parse_json(json, document, error)) return nullptr;
    const json_value* features = document.find("features");
    if (features && features->is_array()) return features;
    if (error) *error = "no features array";
    return nullptr;
}

float normalised_ra_deg(double longitude) {
    double ra = std::fmod(longitude, 360.0);
    // fmod keeps the sign of its input, so -30 needs a full turn to become 330.
    if (ra < 0) ra += 360.0;
    return static_cast<float>(ra);
}
