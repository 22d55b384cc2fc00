/*
 * Fills ngc_map in two steps: the binary records first, then the names, which attach only to
 * numbers already in the map. Each change moves an atomic counter, so code that built something
 * from the map can compare values and rebuild.
 */
#include "deep_sky/ngc_catalogue.h"

#include <array>
#include <atomic>

#include "deep_sky/ngc_format.h"
#include "foundation/text_encoding.h"

std::map<std::int16_t, ngc_object> ngc_map;

namespace {
std::atomic<std::uint32_t> generation{0};
}

void ngc_catalogue_changed() {
    ++generation;
}

std::uint32_t ngc_catalogue_generation() {
    return generation.load();
}

int read_ngc_record(std::FILE* file, ngc_object& object) {
    std::array<unsigned char, ngc_record_size> bytes{};
    // The object is written only after a whole record has arrived, so it keeps its old fields at
    // the end.
    if (!file || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return ngc_end_of_file;
    const ngc_record r = decode_ngc_record(bytes.data());
    object.number = r.number;
    object.catalogue = r.catalogue;
    object.ra = r.ra_deg;
    object.dec = r.dec_deg;
    object.spare_byte_0 = r.type;
    object.spare_float_0 = r.magnitude;
    object.spare_float_1 = r.major_axis_arcmin;
    object.spare_byte_1 = r.spare;
    object.name.clear();
    object.label.clear();
    return ngc_record_read;
}

bool read_ngc_catalogue(std::FILE* file) {
    ngc_map.clear();
    // Clearing destroys the nodes that the list in named_ngc_objects points to, so the counter
    // moves even when the file is null.
    ngc_catalogue_changed();
    if (!file) return false;
    ngc_object object;
    while (read_ngc_record(file, object) == ngc_record_read) {
        if (object.catalogue == 0) continue;
        ngc_map.emplace(object.number, object);
    }
    return !std::ferror(file);
}

bool read_ngc_names(std::FILE* file) {
    if (!file) return false;
    ngc_catalogue_changed();
    std::string line;
    while (read_raw_line(file, line)) {
        ngc_name entry;
        if (!parse_ngc_name_line(line, entry) || entry.ic) continue;
        const auto it = ngc_map.find(entry.number);
        if (it == ngc_map.end()) continue;
        // The columns are cut in the file's own encoding; the name becomes UTF-8 after.
        it->second.name = text_to_utf8(entry.name);
        // A later line for the same number replaces both name and label; an empty name empties the
        // label too.
        it->second.label =
            it->second.name.empty() ? std::string() : ngc_label_text(entry.number, it->second.name);
    }
    return !std::ferror(file);
}

std::string ngc_label_text(std::int16_t number, const std::string& name) {
    return " NGC" + std::to_string(number) + "(" + name + ")";
}
