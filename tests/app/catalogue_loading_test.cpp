// load_catalogues on small data directories: the order of the steps as the splash lines show
// them, what a missing required catalogue leaves out, and the reader results it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/scene_init.h"
#include "app/splash.h"
#include "core/view_targets.h"
#include "platform/splash_backend.h"
#include "foundation/math_types.h"

namespace {

std::vector<std::string> calls;

}  // namespace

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

bool has(const std::string& name) {
    for (const auto& call : calls)
        if (call == name) return true;
    return false;
}

// Runs load_catalogues in a directory whose data/ holds the given files.
struct data_directory {
    std::string root;
    std::string previous;

    explicit data_directory(const std::vector<std::string>& files) {
        char pattern[] = "/tmp/celvan-catalogues-XXXXXX";
        root = mkdtemp(pattern);
        std::system(("mkdir -p '" + root + "/data'").c_str());
        for (const auto& file : files) std::ofstream(root + "/data/" + file).flush();
        char cwd[4096] = {};
        previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(chdir(root.c_str()), 0);
        set_splash_backend(&recorder);
        start_splash_thread();
    }
    ~data_directory() {
        close_splash();
        set_splash_backend(nullptr);
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + root + "'").c_str());
    }
};

const std::vector<std::string> required = {"hip.dat", "mp.dat", "TNO.dat", "ngc.dat"};

std::vector<std::string> without(const std::string& name) {
    std::vector<std::string> files;
    for (const auto& f : required)
        if (f != name) files.push_back(f);
    return files;
}

// Lines of the steps that build from no file: shown whatever is missing.
const char* const always_shown[] = {
    "splash Initializing Oort cloud...",
    "splash Initializing globular cluster...",
};

}  // namespace

// True when the lines come in this order in the calls (others may stand between them).
bool in_order(const std::vector<std::string>& lines) {
    auto at = calls.begin();
    for (const std::string& line : lines) {
        at = std::find(at, calls.end(), line);
        if (at == calls.end()) return false;
        ++at;
    }
    return true;
}

TEST(catalogue_loading, every_step_in_order_when_all_files_exist) {
    data_directory data(required);
    calls.clear();
    EXPECT_TRUE(load_catalogues());
    // Up to the NGC catalogue, one step after the other.
    const std::vector<std::string> first = {
        "splash Loading star data...",
        "splash Loading star name data...",
        "splash Loading exoplanet data...",
        "splash Loading asteroid data...",
        "splash Loading TNO data...",
        "splash Loading nearby galaxy data...",
        "splash Loading distant galaxy data...",
        "splash Loading QSO data...",
        "splash Loading globular cluster data...",
        "splash Loading our galaxy model...",
        "splash Loading globular cluster model...",
        "splash Loading NGC data...",
    };
    ASSERT_GE(calls.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + first.size()), first);
    // Then the illustrations, the relief and the spacecraft are read beside the rest: each
    // thread keeps its own order, and every line is there once.
    const std::vector<std::string> on_this_thread = {
        "splash Loading constellation data...",     "splash Initializing Oort cloud...",
        "splash Initializing globular cluster...", "splash Loading CF96 catalogue...",
        "splash Loading Earth's atmosphere data...",
    };
    EXPECT_TRUE(in_order(on_this_thread));
    EXPECT_TRUE(in_order({"splash Loading topography of Earth...",
                          "splash Loading topography of Mars..."}));
    std::vector<std::string> expected = first;
    expected.insert(expected.end(), on_this_thread.begin(), on_this_thread.end());
    for (const char* line :
         {"splash Loading constellation illustration...", "splash Loading topography of Earth...",
          "splash Loading topography of Mars...", "splash Loading spacecraft models..."})
        expected.push_back(line);
    std::vector<std::string> got = calls;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // The Galactic centre viewpoint: 8 kpc towards the centre, turned into the scene frame
    // (the frame axes are single precision).
    const vec3d c = deep_sky_point(1);
    EXPECT_NEAR(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), 8000.0, 0.01);
    EXPECT_GT(std::fabs(c.y), 1000.0);  // turned: not left on the x axis
}

TEST(catalogue_loading, a_missing_required_file_stops_the_reading_but_not_the_building) {
    struct row {
        const char* missing;
        const char* last_shown;     // the line of a reader before the missing file
        const char* first_skipped;  // the line of a reader after it
    };
    const row rows[] = {
        {"hip.dat", "splash Loading star data...", "splash Loading star name data..."},
        {"mp.dat", "splash Loading asteroid data...", "splash Loading TNO data..."},
        {"TNO.dat", "splash Loading TNO data...", "splash Loading nearby galaxy data..."},
        {"ngc.dat", "splash Loading NGC data...", "splash Loading constellation data..."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.missing);
        data_directory data(without(r.missing));
        calls.clear();
        EXPECT_FALSE(load_catalogues());
        EXPECT_TRUE(has(r.last_shown));
        EXPECT_FALSE(has(r.first_skipped));
        EXPECT_FALSE(has("splash Loading spacecraft models..."));
        EXPECT_FALSE(has("splash Loading topography of Earth..."));
        for (const char* shown : always_shown) EXPECT_TRUE(has(shown)) << shown;
    }
}
