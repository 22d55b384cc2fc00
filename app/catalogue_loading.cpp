#include "app/scene_init.h"

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/configuration.h"
#include "app/splash.h"
#include "core/view_targets.h"
#include "deep_sky/constellations.h"
#include "deep_sky/galaxies.h"
#include "deep_sky/galaxy_closeup.h"
#include "deep_sky/galaxy_model.h"
#include "deep_sky/globular_clusters.h"
#include "deep_sky/ngc_catalogue.h"
#include "deep_sky/star_catalogue.h"
#include "foundation/celestial_frames.h"
#include "foundation/data_files.h"
#include "foundation/math3d.h"
#include "solar_system/annotations.h"
#include "solar_system/atmosphere.h"
#include "solar_system/body_drawing.h"
#include "solar_system/minor_planets.h"
#include "solar_system/planetary_series.h"
#include "solar_system/scene_objects.h"
#include "solar_system/spacecraft.h"
#include "solar_system/surface_locations.h"
#include "solar_system/planets.h"
#include "solar_system/time_hub.h"
#include "solar_system/topography.h"

bool star_catalogue_loaded = false;

namespace {

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

std::string data_path(const char* name) {
    return data_file_path(data_directory(data_dir_data), name);
}

file_handle open_data(const char* name, const char* mode) {
    return file_handle(open_data_file(data_directory(data_dir_data), name, mode));
}

// The star targets look at their stars once the catalogue has placed them.
void place_star_targets() {
    for (const target_record& t : target_table)
        if (t.target_kind == target_star) set_star_point(t.b, star_position_by_hip(t.c));
}

void report_missing(const char* name) {
    const std::string directory = data_directory(data_dir_data).directory;
    std::fprintf(
        stderr,
        "celvan: required catalogue \"%s\" not found in %s; the catalogues after it are not read\n",
        name, directory.empty() ? "the current directory" : directory.c_str());
}

// A loading step on a thread of its own, joined at the latest when it goes out of scope; when
// no thread can be started the step runs at once on this one.
class beside {
  public:
    template <class F>
    explicit beside(F&& step) {
        try {
            thread_ = std::thread(std::forward<F>(step));
        } catch (const std::system_error&) {
            step();
        }
    }
    ~beside() { join(); }
    beside(const beside&) = delete;
    beside& operator=(const beside&) = delete;
    void join() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::thread thread_;
};

}  // namespace

bool load_catalogues() {
    // Deep-sky point 1 looks at the Galactic centre, 8000 pc along the Galactic x axis.
    set_galactic_center_viewpoint(
        mat3d_mul_vec3d(celestial_frames().gal_to_scene, vec3d{8000, 0, 0}));
    // Once a required file is missing the later files are not read, but what is built from no
    // file (planet elements, orbits, circles, the Oort cloud, labels) is still built, so that
    // the solar system does not vanish with a missing star catalogue.
    bool reading = true;
    bool ngc_read = false;
    auto require = [&reading](const char* name) -> file_handle {
        if (!reading) return nullptr;
        file_handle file = open_data(name, "rb");
        if (!file) {
            report_missing(name);
            reading = false;
        }
        return file;
    };

    set_splash_text("Loading star data...", "恒星データを読み込み中...");
    star_catalogue_loaded = false;
    if (file_handle hip = require("hip.dat"))
        star_catalogue_loaded = read_star_catalogue(hip.get());
    place_star_targets();
    if (reading) {
        set_splash_text("Loading star name data...", "恒星の名前データを読み込み中...");
        read_star_names();
        set_splash_text("Loading exoplanet data...", "系外惑星データを読み込み中...");
        read_exoplanets();
        set_splash_text("Loading asteroid data...", "小惑星データを読み込み中...");
    }
    if (file_handle mp = require("mp.dat")) read_minor_planets(mp.get());
    if (reading) set_splash_text("Loading TNO data...", "TNOデータを読み込み中...");
    if (file_handle tno = require("TNO.dat")) read_trans_neptunian_objects(tno.get());
    if (reading) {
        if (file_handle names = open_data("small_objects_name.dat", "r"))
            read_small_object_names(names.get());
    }
    init_planet_elements();
    create_planet_orbits();
    create_satellite_orbits();
    create_minor_planet_orbits();
    create_distance_circles();
    if (reading) {
        set_splash_text("Loading nearby galaxy data...", "近傍銀河データを読み込み中...");
        read_nearby_galaxies();
        set_splash_text("Loading distant galaxy data...", "遠方銀河データを読み込み中...");
        read_sdss_galaxies();
        set_splash_text("Loading QSO data...", "QSOデータを読み込み中...");
        read_sdss_quasars();
        set_splash_text("Loading globular cluster data...", "球状星団データを読み込み中...");
        read_globular_clusters();
        set_splash_text("Loading our galaxy model...", "銀河系モデルデータを読み込み中...");
        read_galaxy_model();
        set_splash_text("Loading globular cluster model...", "球状星団モデルデータを読み込み中...");
        read_cluster_model();
        set_splash_text("Loading NGC data...", "NGCデータを読み込み中...");
    }
    if (file_handle ngc = require("ngc.dat")) {
        ngc_read = read_ngc_catalogue(ngc.get());
        if (file_handle names = open_data("names.dat", "rb")) read_ngc_names(names.get());
    }
    // No required file comes after the NGC catalogue, so from here on what is read is known.
    // The illustrations, the relief and the spacecraft share nothing with the steps that stay
    // on this thread, and take the longest: they are read beside them.
    beside figures([reading] {
        if (!reading) return;
        set_splash_text("Loading constellation illustration...", "星座絵データを読み込み中...");
        read_constellation_figures();
    });
    beside relief([reading] {
        if (reading) {
            set_splash_text("Loading topography of Earth...", "地球の地形データを読み込み中...");
            read_topography(planet_earth, data_path("earth_topo.dat"));
            set_relief_scale_from_setting(planet_earth);
        }
        build_surface_locations(planet_earth, 16);
        if (reading) {
            set_splash_text("Loading topography of Mars...", "火星の地形データを読み込み中...");
            read_topography(planet_mars, data_path("mars_topo.dat"));
            set_relief_scale_from_setting(planet_mars);
            set_topography_longitude_offset(planet_mars, 180.0);
        }
        build_surface_locations(planet_mars, 29);
    });
    beside spacecraft([reading] {
        if (!reading) return;
        set_splash_text("Loading spacecraft models...", "探査機データを読み込み中...");
        load_spacecraft();
    });
    if (reading) {
        set_splash_text("Loading constellation data...", "星座データを読み込み中...");
        read_constellations();
    }
    set_splash_text("Initializing Oort cloud...", "オールトの雲を初期化中...");
    build_oort_cloud();
    set_splash_text("Initializing globular cluster...", "球状星団を初期化中...");
    build_cluster_model();
    build_halo_models();
    if (reading) {
        set_splash_text("Loading CF96 catalogue...", "惑星位置データを読み込み中...");
        // Optional: the reader reports a missing file by returning false.
        read_cf96(data_path("cf96.dat"));
        set_splash_text("Loading Earth's atmosphere data...", "地球大気データを読み込み中...");
        read_atmosphere_table();
    }
    figures.join();
    relief.join();
    spacecraft.join();
    create_sun_label();
    create_planet_labels();
    create_satellite_labels();
    register_large_bodies();
    create_oort_cloud_label();
    return reading && ngc_read;
}
