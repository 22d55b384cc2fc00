// Builds "ngc.dat" and "names.dat" from OpenNGC (as KStars ships it, an SQLite catalogue) and
// the common names of Stellarium's nebula catalogue.
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "deep_sky/ngc_format.h"
#include "tools/lib/ngc_sources.h"
#include "foundation/text_encoding.h"

namespace {

// Reads an SQLite catalogue of deep-sky objects and a text list of nebula names, and writes one
// binary-side record file and one names file into a directory. read_opengc turns each table row
// into an opengc_row; the rows are used twice, first for the records and then for the Messier
// objects that help to resolve names. The records have to be built before the names, because the
// set of objects present is taken from them. Any unreadable input or failed write ends the run
// with 1.
constexpr const char* default_opengc = "/usr/share/kstars/OpenNGC.kscat";
constexpr const char* default_names = "/usr/share/stellarium/nebulae/default/names.dat";

// Lets a unique_ptr close the database on every return path. unique_ptr does not call it for a
// null handle.
struct database_closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Finalizes a statement when its owner goes out of scope. SQLite refuses to close a database that
// still has open statements, so this owner must be destroyed before that of the database.
struct statement_closer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Copies the text, since SQLite's pointer is valid only until the next step or conversion. A NULL
// column gives an empty string. The length is asked for after the text, so it counts the bytes of
// that same UTF-8 form.
std::string column_string(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

// Tests the stored type first, because sqlite3_column_double turns NULL into 0.0, which would pass
// for a real magnitude or coordinate. Text is refused too, so a column holding the string "12.5"
// gives nullopt.
std::optional<double> column_number(sqlite3_stmt* s, int column) {
    const int type = sqlite3_column_type(s, column);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return std::nullopt;
    return sqlite3_column_double(s, column);
}

bool read_opengc(const std::string& path, std::vector<opengc_row>& rows) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Takes ownership before the result is tested: SQLite usually hands out a handle even when
    // opening fails, and it must be closed as well. It is null only when memory ran out.
    std::unique_ptr<sqlite3, database_closer> db(raw);
    if (opened != SQLITE_OK) {
        std::fprintf(stderr, "build_ngc: cannot open %s: %s\n", path.c_str(),
                     db ? sqlite3_errmsg(db.get()) : "out of memory");
        return false;
    }
    const char* sql =
        "SELECT catalog_identifier, name, ra, dec, type, magnitude, major_axis FROM cat";
    sqlite3_stmt* raw_statement = nullptr;
    // A file that is no database often fails only here, since SQLite opens lazily; a missing table
    // or column fails here too.
    if (sqlite3_prepare_v2(db.get(), sql, -1, &raw_statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "build_ngc: %s is not an OpenNGC catalogue: %s\n", path.c_str(),
                     sqlite3_errmsg(db.get()));
        return false;
    }
    // Declared after db, so it is destroyed first and the statement is gone when the database
    // closes.
    std::unique_ptr<sqlite3_stmt, statement_closer> statement(raw_statement);
    int step = 0;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = statement.get();
        const auto ra = column_number(s, 2);
        const auto dec = column_number(s, 3);
        const auto type = column_number(s, 4);
        opengc_row row;
        row.identifier = column_string(s, 0);
        row.name = column_string(s, 1);
        // A row without a position cannot be placed; the range check of the conversion drops it.
        row.ra_deg = ra ? *ra : -1.0;
        row.dec_deg = dec ? *dec : -1000.0;
        // Missing types and those outside 0 to 255 become 255: 12 stays 12, 300 gives 255. The
        // range is tested before the cast because converting a double that does not fit an int is
        // undefined.
        row.type = type && *type >= 0 && *type <= 255 ? static_cast<int>(*type) : 255;
        // Stays an optional, so an unknown magnitude remains distinct from magnitude 0.
        row.magnitude = column_number(s, 5);
        row.major_axis_arcmin = column_number(s, 6);
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, so only SQLITE_DONE proves that the whole table was read.
    if (step != SQLITE_DONE) {
        std::fprintf(stderr, "build_ngc: reading %s failed: %s\n", path.c_str(),
                     sqlite3_errmsg(db.get()));
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: build_ngc [--opengc FILE] [--names FILE] OUTPUT_DIRECTORY\n"
                 "  --opengc  OpenNGC SQLite catalogue (default %s)\n"
                 "  --names   Stellarium nebula names (default %s)\n",
                 default_opengc, default_names);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string opengc_path = default_opengc;
    std::string names_path = default_names;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--opengc" || arg == "--names") && i + 1 < argc) {
            (arg == "--opengc" ? opengc_path : names_path) = argv[++i];
        } else if (!arg.starts_with("-") && output.empty()) {
            output = arg;
        } else {
            return usage();
        }
    }
    if (output.empty()) return usage();

    std::vector<opengc_row> rows;
    if (!read_opengc(opengc_path, rows)) return 1;
    ngc_build_counts counts;
    const std::vector<ngc_record> records = ngc_records_from_opengc(rows, counts);

    std::vector<std::string> lines;
    if (!read_text_file_lines(names_path, lines)) {
        std::fprintf(stderr, "build_ngc: cannot open %s\n", names_path.c_str());
        return 1;
    }
    // Each key pairs a catalogue flag with the number, so equal numbers in two catalogues stay
    // apart.
    std::set<ngc_key> present;
    for (const ngc_record& r : records) present.insert({r.catalogue == 0, r.number});
    const std::vector<ngc_name> names =
        ngc_names_from_stellarium(lines, present, messier_objects_from_opengc(rows));

    const std::string ngc_path = output + "/ngc.dat";
    const std::string names_out = output + "/names.dat";
    if (!write_ngc_file(ngc_path, records)) {
        std::fprintf(stderr, "build_ngc: cannot write %s\n", ngc_path.c_str());
        return 1;
    }
    if (!write_ngc_names_file(names_out, names)) {
        std::fprintf(stderr, "build_ngc: cannot write %s\n", names_out.c_str());
        return 1;
    }
    int ngc_names = 0;
    for (const ngc_name& n : names) ngc_names += n.ic ? 0 : 1;
    std::printf(
        "ngc.dat: %zu records (%d NGC, %d IC); %d parts of objects merged, %d rows rejected\n",
        records.size(), counts.ngc, counts.ic, counts.components_dropped, counts.rejected);
    // The IC count is the remainder: 5 names with 2 of NGC leave 3. It cannot wrap below zero, as
    // ngc_names grows by at most one for each name.
    std::printf("names.dat: %zu names (%d NGC, %zu IC)\n", names.size(), ngc_names,
                names.size() - static_cast<std::size_t>(ngc_names));
    return 0;
}
