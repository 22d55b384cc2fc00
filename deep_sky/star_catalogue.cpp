/*
 * Loads the star table, proper names and planet hosts from their data files, and builds the label
 * texts drawn beside the stars. Reading the catalogue fills star_table and then hip_index, which
 * the name linking and the lookups by HIP number go through. Names must be read and linked after
 * the table, because a fresh table has no links, and labels are rebuilt last since they combine
 * both. The tables are plain globals, while finished label sets are published through a
 * mutex-guarded shared pointer.
 */
#include "deep_sky/star_catalogue.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

#include "core/loading_status.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "foundation/celestial_frames.h"
#include "foundation/data_files.h"
#include "foundation/math3d.h"
#include "foundation/record_bytes.h"
#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"

std::vector<star_record> star_table;
std::map<std::int32_t, std::size_t> hip_index;
std::vector<star_name_entry> star_names;
std::set<std::int32_t> exoplanet_host_set;

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// Guards only the published_labels pointer; star_table, hip_index and star_names are outside this
// lock.
std::mutex label_lock;
std::shared_ptr<const star_label_set> published_labels = std::make_shared<star_label_set>();

// Returned by reference for positions outside the table, so it has to outlive every caller.
const star_record blank_star{};

std::string data_path(const char* name) {
    return data_file_path(data_directory(data_dir_data), name);
}

}  // namespace

// Works in the equatorial frame; read_star_catalogue rotates the position later. On false, star is
// left untouched. Example: a parallax of 100 mas gives d = 10 parsecs, where the absolute
// magnitude equals V.
bool star_from_hip_record(const hip_file_record& r, star_record& star) {
    // Zero or negative parallaxes (and NaN) give no distance.
    if (!(r.parallax_mas > 0) || !std::isfinite(r.parallax_mas)) return false;
    // The negated comparison also drops a NaN error. With a parallax of 10 mas, errors up to about
    // 5.75 mas pass.
    if (!(std::fabs(r.parallax_error_mas) <= 0.575f * r.parallax_mas)) return false;
    // The caller reuses one star for the whole file, so the reset keeps fields of the previous
    // record from leaking into this one.
    star = star_record{};
    const double d = 1.0 / (r.parallax_mas * 0.001);  // parsecs
    const double ra = r.ra_deg * degree, dec = r.dec_deg * degree;
    star.position = {d * std::cos(dec) * std::cos(ra), d * std::cos(dec) * std::sin(ra),
                     d * std::sin(dec)};
    // Distance modulus: M = V + 5 - 5 log10 d (d in parsecs).
    const double absolute = r.v_magnitude + 5.0 - 5.0 * std::log10(d);
    star.luminosity = static_cast<float>(std::pow(10.0, -0.4 * absolute));
    // Effective temperature from the colour index, kelvin.
    star.temperature = 7300.0f / (r.b_minus_v + 0.73f);
    star.hip = r.hip;
    star.multiple = r.multiplicity;
    star.flamsteed = r.flamsteed;
    star.constellation = r.constellation;
    star.bayer_letter = r.bayer_letter;
    star.bayer_number = r.bayer_number;
    star.component = r.component;
    // Entries are attached later by link_star_names, once the names are loaded.
    star.name_index = -1;
    return true;
}

// Keeps a dropped star apart from the end of the file, so one unusable record does not stop the
// reading loop.
int read_star_record(std::FILE* file, star_record& star) {
    hip_file_record record;
    if (!read_hip_record(file, record)) return star_end_of_file;
    return star_from_hip_record(record, star) ? star_stored : star_dropped;
}

namespace {
std::atomic<std::uint64_t> table_reads{0};
}  // namespace

std::uint64_t star_table_generation() {
    return table_reads.load();
}

// The generation advances and the old table goes even when file is null, so a failed open leaves
// an empty table rather than the previous one. Stored stars carry no name link until
// link_star_names runs again.
bool read_star_catalogue(std::FILE* file) {
    table_reads.fetch_add(1);
    star_table.clear();
    hip_index.clear();
    if (!file) return false;
    star_record star;
    std::size_t dropped = 0;
    for (;;) {
        const int result = read_star_record(file, star);
        if (result == star_end_of_file) break;
        if (result == star_stored)
            star_table.push_back(star);
        else
            ++dropped;
    }
    // The loop ends alike on a short read and on a read error; only the stream's error flag tells
    // them apart.
    const bool ok = !std::ferror(file);
    report_refused_records("hip.dat", dropped, "no usable parallax or magnitude");
    // emplace ignores a key already present, so of several stars with the same HIP number the
    // first in the file is the one found.
    for (std::size_t i = 0; i < star_table.size(); ++i) hip_index.emplace(star_table[i].hip, i);
    const mat3d& e = celestial_frames().eq_to_ecl;
    for (star_record& s : star_table) s.position = mat3d_mul_vec3d(e, s.position);
    return ok;
}

// The old list is cleared before the open, so a missing file leaves no names. Links in star_table
// still hold old positions until link_star_names runs.
bool read_star_names(const std::string& path) {
    star_names.clear();
    file_ptr f(std::fopen(path.c_str(), "r"));
    if (!f) return false;
    std::string line;
    while (read_text_line(line, f.get(), star_name_line_length)) {
        star_name_line parsed;
        // Lines that do not parse are skipped and do not make the read fail.
        if (!parse_star_name_line(line, parsed)) continue;
        // Columns are cut in the file's own encoding (UTF-8 or CP932); the names become UTF-8.
        star_names.push_back(
            {parsed.hip, parsed.mark, text_to_utf8(parsed.name_en), text_to_utf8(parsed.name_ja)});
    }
    return true;
}

void link_star_names() {
    // Old links are reset first, since a position into a previous name list could now point at
    // another star's name.
    for (star_record& s : star_table) s.name_index = -1;
    for (std::size_t i = 0; i < star_names.size(); ++i) {
        const auto it = hip_index.find(star_names[i].hip);
        // When two entries share a HIP number, the later one overwrites the link. Names of stars
        // missing from the table are left unlinked.
        if (it != hip_index.end()) star_table[it->second].name_index = static_cast<std::int32_t>(i);
    }
}

// Linking and the label rebuild run even if the file could not be opened, so the labels then lose
// their proper names instead of keeping old ones.
bool read_star_names() {
    const bool ok = read_star_names(data_path("star_names_HIP.dat"));
    link_star_names();
    rebuild_star_labels(settings.star_display_bits.load(),
                        settings.constellation_display_bits.load(), config.ui_language);
    return ok;
}

bool read_exoplanet_hosts(const std::string& path) {
    file_ptr f(std::fopen(path.c_str(), "r"));
    if (!f) return false;
    // Cleared only after a successful open, so a missing file keeps the hosts already loaded,
    // unlike read_star_names.
    exoplanet_host_set.clear();
    std::string line;
    while (read_raw_line(f.get(), line)) {
        if (line.size() > 99) line.resize(99);
        std::int32_t hip = 0;
        if (parse_exoplanet_line(line, hip)) exoplanet_host_set.insert(hip);
    }
    return true;
}

bool read_exoplanets() {
    return read_exoplanet_hosts(data_path("exoplanets_list.dat"));
}

const char* greek_letter_glyph(int index) {
    return index >= 0 && index < 24 ? greek_letters[static_cast<std::size_t>(index)] : "";
}

// Builds the proper name and the designation separately. For letter 0, Flamsteed number 58 and
// constellation 16, the designation is "58αOri" with both bits set, "αOri" with Bayer alone and
// "58 Ori" with Flamsteed alone.
star_label_text make_star_label_text(const star_record& star, int star_bits, int constellation_bits,
                                     int language) {
    star_label_text out;
    // The upper bound catches a link left over from a longer name list.
    const bool named =
        star.name_index >= 0 && static_cast<std::size_t>(star.name_index) < star_names.size();
    // Without a HIP label, a name or a constellation the star gets no label, even if it has a
    // letter or a Flamsteed number.
    if (!(star_bits & star_bit_hip) && !named && star.constellation == 255) return out;

    if ((star_bits & star_bit_names) && named) {
        const star_name_entry& entry = star_names[static_cast<std::size_t>(star.name_index)];
        if (!(star_bits & star_bit_selected_names) || entry.mark == '*')
            out.name = language == language_english ? entry.name_en : entry.name_ja;
    }

    // With the boundaries shown the constellation is plain to see.
    const std::string abbreviation = (constellation_bits & constellation_bit_boundaries)
                                         ? std::string()
                                         : constellation_abbreviation(star.constellation);
    std::string text;
    // A letter past omega is no Bayer letter: it would leave a bare superscript.
    if ((star_bits & star_bit_bayer) && star.bayer_letter < greek_letters.size()) {
        std::string greek = greek_letter_glyph(star.bayer_letter);
        // The caret marks the number as a superscript, so letter 0 with number 2 gives "α^2".
        if (star.bayer_number != 255) {
            greek += '^';
            greek += std::to_string(star.bayer_number);
        }
        if ((star_bits & star_bit_flamsteed) && star.flamsteed != -1)
            text = std::to_string(star.flamsteed) + greek + abbreviation;
        else
            text = greek + abbreviation;
    } else if ((star_bits & star_bit_flamsteed) && star.flamsteed != -1) {
        text = std::to_string(star.flamsteed) + " " + abbreviation;
    }
    // The component letter is added only to a Bayer or Flamsteed text, never to a bare HIP number.
    if (!text.empty()) {
        out.designation = text;
        if (star.component != ' ') out.designation += star.component;
    }
    if (star_bits & star_bit_hip) {
        const std::string hip = std::to_string(star.hip);
        // The number stands alone or follows a colon, as in "58αOri:27989".
        out.designation = out.designation.empty() ? hip : out.designation + ":" + hip;
    }
    return out;
}

// The whole set is built without the lock, so star_labels waits only for the pointer swap. Readers
// holding the former set keep it alive through their own shared pointer.
void rebuild_star_labels(int star_bits, int constellation_bits, int language) {
    auto labels = std::make_shared<star_label_set>();
    labels->names.reserve(star_table.size());
    labels->designations.reserve(star_table.size());
    for (const star_record& s : star_table) {
        star_label_text t = make_star_label_text(s, star_bits, constellation_bits, language);
        // The size before the push is this star's table position, so this must come ahead of the
        // two push_back calls. Both vectors get an entry for every star, empty or not, to stay
        // aligned with star_table.
        if (!t.name.empty() || !t.designation.empty())
            labels->labelled.push_back(static_cast<std::uint32_t>(labels->names.size()));
        labels->names.push_back(std::move(t.name));
        labels->designations.push_back(std::move(t.designation));
    }
    std::lock_guard<std::mutex> hold(label_lock);
    published_labels = std::move(labels);
}

std::shared_ptr<const star_label_set> star_labels() {
    std::lock_guard<std::mutex> hold(label_lock);
    return published_labels;
}

std::size_t star_count() {
    return star_table.size();
}

const star_record& star_record_at(std::size_t i) {
    // The reference points into star_table and is invalid once the catalogue is read again.
    return i < star_table.size() ? star_table[i] : blank_star;
}

vec3d star_position(std::size_t i) {
    return star_record_at(i).position;
}

bool star_exists(std::int32_t hip) {
    return hip_index.count(hip) != 0;
}

// 0 means either the first star or an unknown number; star_exists tells the two apart.
std::size_t star_index_by_hip(std::int32_t hip) {
    const auto it = hip_index.find(hip);
    return it == hip_index.end() ? 0 : it->second;
}

const star_record& star_record_by_hip(std::int32_t hip) {
    return star_record_at(star_index_by_hip(hip));
}

vec3d star_position_by_hip(std::int32_t hip) {
    return star_record_by_hip(hip).position;
}
