// load_catalogues against recording fakes of every reader and builder it calls: the order of
// the steps, the splash lines, and what a missing required catalogue leaves out. The fakes
// replace the subsystem libraries, which this test executable does not link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/scene_init.h"
#include "core/splash.h"
#include "platform/splash_backend.h"
#include "foundation/math_types.h"

namespace {

// The fakes and the splash recorder append to this one list, so a case can check how status lines
// and readers interleave. A case first builds a data_directory, which creates the input files and
// installs the recorder, then clears the list, calls load_catalogues and examines what was logged.
// The list is global and outlives a case, so the clearing must stay between setup and load. Most
// fakes have a fixed answer; ngc_result is the one that a case can switch.
std::vector<std::string> calls;
bool ngc_result = true;

void called(const char* name) {
    calls.emplace_back(name);
}

}  // namespace

// core
vec3d galactic_center_viewpoint;
// Not logged in calls, so the expected list has no entry for it. The position is kept instead, and
// the first case checks its length and direction.
void set_galactic_center_viewpoint(const vec3d& position_pc) {
    galactic_center_viewpoint = position_pc;
}
// deep sky
bool read_star_catalogue(std::FILE*) {
    called("read_star_catalogue");
    return true;
}
void read_star_names() {
    called("read_star_names");
}
void read_exoplanets() {
    called("read_exoplanets");
}
void read_nearby_galaxies() {
    called("read_nearby_galaxies");
}
void read_sdss_galaxies() {
    called("read_sdss_galaxies");
}
void read_sdss_quasars() {
    called("read_sdss_quasars");
}
void read_globular_clusters() {
    called("read_globular_clusters");
}
void read_galaxy_model() {
    called("read_galaxy_model");
}
void read_cluster_model() {
    called("read_cluster_model");
}
bool read_ngc_catalogue(std::FILE*) {
    called("read_ngc_catalogue");
    return ngc_result;
}
bool read_ngc_names(std::FILE*) {
    called("read_ngc_names");
    return true;
}
bool read_constellations() {
    called("read_constellations");
    return true;
}
// Answers false on purpose, unlike the other readers at their defaults. The full run still expects
// load_catalogues to return true, so a failure here must not reach the overall result.
bool read_constellation_figures() {
    called("read_constellation_figures");
    return false;
}
void build_cluster_model() {
    called("build_cluster_model");
}
void build_halo_models() {
    called("build_halo_models");
}
// solar system
bool read_minor_planets(std::FILE*) {
    called("read_minor_planets");
    return true;
}
bool read_trans_neptunian_objects(std::FILE*) {
    called("read_trans_neptunian_objects");
    return true;
}
bool read_small_object_names(std::FILE*) {
    called("read_small_object_names");
    return true;
}
void init_planet_elements() {
    called("init_planet_elements");
}
void create_planet_orbits() {
    called("create_planet_orbits");
}
void create_satellite_orbits() {
    called("create_satellite_orbits");
}
void create_minor_planet_orbits() {
    called("create_minor_planet_orbits");
}
void create_distance_circles() {
    called("create_distance_circles");
}
void build_oort_cloud() {
    called("build_oort_cloud");
}
bool read_cf96(const std::string&) {
    called("read_cf96");
    return true;
}
bool read_atmosphere_table() {
    called("read_atmosphere_table");
    return true;
}
// The body index is not logged, so Earth and Mars leave the same entry. In the full run the splash
// line before each one tells them apart; in the missing-file case a single search covers both.
bool read_topography(int, const std::string&) {
    called("read_topography");
    return true;
}
void set_relief_scale_from_setting(int) {
    called("set_relief_scale_from_setting");
}
void set_topography_longitude_offset(int, double) {
    called("set_topography_longitude_offset");
}
// The row count is part of the entry because the function is called twice.
// "build_surface_locations 16" and "build_surface_locations 29" can then be looked up separately.
void build_surface_locations(int, int rows) {
    calls.push_back("build_surface_locations " + std::to_string(rows));
}
void load_spacecraft() {
    called("load_spacecraft");
}
void create_sun_label() {
    called("create_sun_label");
}
void create_planet_labels() {
    called("create_planet_labels");
}
void create_satellite_labels() {
    called("create_satellite_labels");
}
void register_large_bodies() {
    called("register_large_bodies");
}
void create_oort_cloud_label() {
    called("create_oort_cloud_label");
}

namespace {

// The splash window, as a recorder of its status lines (English: the default language).
bool open_recorder(const std::string&, const std::string&) {
    return true;
}
void record_status(const std::string& status) {
    calls.push_back("splash " + status);
}
void close_recorder() {}
const splash_backend recorder{open_recorder, record_status, close_recorder};

// Compares whole entries, so a status line needs its "splash " prefix and a surface entry its row
// count. It proves presence only, neither order nor number of calls.
bool has(const std::string& name) {
    for (const auto& call : calls)
        if (call == name) return true;
    return false;
}

// Runs load_catalogues in a directory whose data/ holds the given files.
struct data_directory {
    std::string root;
    // Working directory before the change, to which the destructor returns.
    std::string previous;

    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array. The data directory must exist before the streams open, since ofstream creates files
    // but no directories. One line of dummy text per file is enough because the fakes ignore the
    // FILE* they receive.
    explicit data_directory(const std::vector<std::string>& files) {
        char pattern[] = "/tmp/celvan-catalogues-XXXXXX";
        root = mkdtemp(pattern);
        std::system(("mkdir -p '" + root + "/data'").c_str());
        for (const auto& file : files) std::ofstream(root + "/data/" + file) << "x\n";
        char cwd[4096] = {};
        previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(chdir(root.c_str()), 0);
        set_splash_backend(&recorder);
        start_splash_thread();
    }
    // Undoes the setup in reverse: the splash is closed while the recorder is still installed, and
    // the process leaves the directory before it is deleted. The working directory belongs to the
    // whole process, so skipping the return would leave later cases in a deleted place.
    ~data_directory() {
        close_splash();
        set_splash_backend(nullptr);
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + root + "'").c_str());
    }
};

// Listed in the order in which load_catalogues reads them. The optional name files are left out,
// which is why their readers do not appear in the full expected list.
const std::vector<std::string> required = {"hip.dat", "mp.dat", "TNO.dat", "ngc.dat"};

std::vector<std::string> without(const std::string& name) {
    std::vector<std::string> files;
    for (const auto& f : required)
        if (f != name) files.push_back(f);
    return files;
}

// Built from no file: present whatever is missing.
const char* const always_built[] = {
    "init_planet_elements",       "create_planet_orbits",       "create_satellite_orbits",
    "create_minor_planet_orbits", "create_distance_circles",    "build_oort_cloud",
    "build_cluster_model",        "build_halo_models",          "create_sun_label",
    "create_planet_labels",       "create_satellite_labels",    "register_large_bodies",
    "create_oort_cloud_label",    "build_surface_locations 16", "build_surface_locations 29",
};

}  // namespace

TEST(catalogue_loading, every_step_in_order_when_all_files_exist) {
    data_directory data(required);
    // Drops entries from earlier cases and anything the splash logged during setup.
    calls.clear();
    ngc_result = true;
    EXPECT_TRUE(load_catalogues());
    EXPECT_TRUE(star_catalogue_loaded);
    const std::vector<std::string> expected = {
        "splash Loading star data...",
        "read_star_catalogue",
        "splash Loading star name data...",
        "read_star_names",
        "splash Loading exoplanet data...",
        "read_exoplanets",
        "splash Loading asteroid data...",
        "read_minor_planets",
        "splash Loading TNO data...",
        "read_trans_neptunian_objects",
        "init_planet_elements",
        "create_planet_orbits",
        "create_satellite_orbits",
        "create_minor_planet_orbits",
        "create_distance_circles",
        "splash Loading nearby galaxy data...",
        "read_nearby_galaxies",
        "splash Loading distant galaxy data...",
        "read_sdss_galaxies",
        "splash Loading QSO data...",
        "read_sdss_quasars",
        "splash Loading globular cluster data...",
        "read_globular_clusters",
        "splash Loading our galaxy model...",
        "read_galaxy_model",
        "splash Loading globular cluster model...",
        "read_cluster_model",
        "splash Loading NGC data...",
        "read_ngc_catalogue",
        "splash Loading constellation data...",
        "read_constellations",
        "splash Loading constellation illustration...",
        "read_constellation_figures",
        "splash Initializing Oort cloud...",
        "build_oort_cloud",
        "splash Initializing globular cluster...",
        "build_cluster_model",
        "build_halo_models",
        "splash Loading CF96 catalogue...",
        "read_cf96",
        "splash Loading Earth's atmosphere data...",
        "read_atmosphere_table",
        "splash Loading topography of Earth...",
        "read_topography",
        "set_relief_scale_from_setting",
        "build_surface_locations 16",
        "splash Loading topography of Mars...",
        "read_topography",
        "set_relief_scale_from_setting",
        "set_topography_longitude_offset",
        "build_surface_locations 29",
        "splash Loading spacecraft models...",
        "load_spacecraft",
        "create_sun_label",
        "create_planet_labels",
        "create_satellite_labels",
        "register_large_bodies",
        "create_oort_cloud_label",
    };
    // Comparing the whole list also catches a repeated or an additional call, which has() would
    // miss.
    EXPECT_EQ(calls, expected);
    // The Galactic centre viewpoint: 8 kpc towards the centre, turned into the scene frame
    // (the frame axes are single precision).
    const vec3d& c = galactic_center_viewpoint;
    // Turning keeps the length, so 8 kpc must still measure 8000 pc. Single precision axes cost
    // roughly 8000 * 6e-8 = 0.0005, well inside the tolerance of 0.01.
    EXPECT_NEAR(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), 8000.0, 0.01);
    // Without the turn the point would be (8000, 0, 0) and y would be 0.
    EXPECT_GT(std::fabs(c.y), 1000.0);  // turned: not left on the x axis
}

TEST(catalogue_loading, optional_files_are_read_when_present) {
    std::vector<std::string> files = required;
    files.insert(files.end(), {"small_objects_name.dat", "names.dat"});
    data_directory data(files);
    calls.clear();
    EXPECT_TRUE(load_catalogues());
    EXPECT_TRUE(has("read_small_object_names"));
    EXPECT_TRUE(has("read_ngc_names"));
}

TEST(catalogue_loading, a_missing_required_file_stops_the_reading_but_not_the_building) {
    struct row {
        const char* missing;
        const char* last_read;      // read before the missing file
        const char* first_skipped;  // a reader after it
    };
    // Each row brackets the stop. With mp.dat missing, read_exoplanets has run but
    // read_trans_neptunian_objects has not. For hip.dat there is no earlier reader, hence the
    // null.
    const row rows[] = {
        {"hip.dat", nullptr, "read_star_names"},
        {"mp.dat", "read_exoplanets", "read_trans_neptunian_objects"},
        {"TNO.dat", "read_minor_planets", "read_nearby_galaxies"},
        {"ngc.dat", "read_cluster_model", "read_constellations"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.missing);
        // Built inside the loop so that each row gets a fresh directory, removed again before the
        // next row starts.
        data_directory data(without(r.missing));
        calls.clear();
        EXPECT_FALSE(load_catalogues());
        if (r.last_read) {
            EXPECT_TRUE(has(r.last_read));
        }
        EXPECT_FALSE(has(r.first_skipped));
        // The spacecraft and topography steps come after the last required file, so they are
        // skipped whichever of the four is missing.
        EXPECT_FALSE(has("load_spacecraft"));
        EXPECT_FALSE(has("read_topography"));
        for (const char* built : always_built) EXPECT_TRUE(has(built)) << built;
    }
}

// Differs from a missing ngc.dat: there the later readers are skipped, here the file exists and
// only its reader reports failure, so read_constellations still runs while the result is false.
TEST(catalogue_loading, a_failed_ngc_reader_is_the_result) {
    data_directory data(required);
    calls.clear();
    ngc_result = false;
    EXPECT_FALSE(load_catalogues());
    // The flag is global; left at false it would change the outcome of any case run afterwards in
    // this process.
    ngc_result = true;
    EXPECT_TRUE(has("read_constellations"));  // the loading itself goes on
}
