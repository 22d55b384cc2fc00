#pragma once
// The NGC catalogue of "ngc.dat" with the common names of "names.dat", and the labels of the
// named objects on the sky sphere.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

struct ngc_object {
    std::int16_t number = 0;
    std::uint8_t catalogue = 1;  // 0 for an IC object
    float ra = 0;                // degrees, J2000 equatorial
    float dec = 0;               // degrees
    // Read and kept, not used by the program.
    std::uint8_t spare_byte_0 = 0;
    float spare_float_0 = 0;
    float spare_float_1 = 0;
    std::uint8_t spare_byte_1 = 0;
    std::string name;   // UTF-8; empty until "names.dat" supplies one
    std::string label;  // " NGC%hd(%s)", made when the name is set
};

// Number -> object; NGC objects only. Filled once at start-up.
extern std::map<std::int16_t, ngc_object> ngc_map;

// Whoever changes the map after the readers (a test, say) calls this, so that the layer's list of
// named objects is made again; the readers call it themselves.
void ngc_catalogue_changed();
// Counts the changes: the layer keeps what it made from the map while this stays the same.
std::uint32_t ngc_catalogue_generation();

enum ngc_read_result : int { ngc_record_read = 0, ngc_end_of_file = 2 };

// Reads one whole 21-byte record and clears the name. A record cut short by the end of the file
// counts as the end: its fields would be whatever the bytes before happened to be.
int read_ngc_record(std::FILE* file, ngc_object& object);

// Clears the map and inserts every NGC record under its number (a number seen before keeps its
// first record); IC records are left out. False on a read error (the records before it stay).
bool read_ngc_catalogue(std::FILE* file);

// Names the NGC objects of the map from the lines of "names.dat" (IC lines and numbers not in the
// map are left out) and makes their labels. False on a read error.
bool read_ngc_names(std::FILE* file);

// " NGC224(Andromeda Galaxy)".
std::string ngc_label_text(std::int16_t number, const std::string& name);

struct view_state;
// The named objects as points and labels on the sky sphere.
void draw_ngc_labels(const view_state& state);
