/*
 * Makes the program's texture files from whatever source pictures are installed, and falls back to
 * computed ones for some of them. build_textures limits the size divisor and then runs the
 * builder's steps one after another. A typical step loads the first candidate that can be read,
 * converts its channels, resamples it to a map size and passes it to save. Both save and missing
 * append to one shared result list, so an absent source becomes an unwritten entry and the run
 * goes on.
 */
#include "tools/lib/texture_recipes.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "foundation/celestial_frames.h"
#include "foundation/image_files.h"
#include "tools/lib/synthetic_pictures.h"
#include "tools/lib/texture_making.h"

namespace {

namespace fs = std::filesystem;

// Ring meshes of the drawer span these radii (equatorial radii x km).
constexpr double saturn_radius_km = 60268;
// In km the strip runs from 1.236 x 60268 = 74491 to 2.329 x 60268 = 140364, close to the span of
// the ring picture below but not equal to it, which is why the strip is resampled by radius and
// not copied.
constexpr double saturn_mesh_inner = 1.236, saturn_mesh_outer = 2.329;
constexpr double uranus_radius_km = 25559;
constexpr double uranus_mesh_inner = 1.487, uranus_mesh_outer = 2.001;
// Stellarium's Saturn ring picture spans these radii (km).
constexpr double stellarium_saturn_ring_inner = 74510, stellarium_saturn_ring_outer = 140390;

// The detail crops: origin and size in the global 8192 x 4096 raster of the relief tiles.
struct detail_crop {
    const char* name;
    // x0 and y0 are the crop's top-left corner, counted from the raster's top-left.
    int x0, y0, width, height;
};
// One raster pixel is 360 / 8192 = 0.044 degrees. The first crop thus starts at 6735 x 0.044 - 180
// = 116 degrees east and 90 - 773 x 0.044 = 56 degrees north, and its 1024 pixels span 45 degrees
// each way.
constexpr detail_crop detail_crops[] = {
    {"earth_japan.png", 6735, 773, 1024, 1024},
    {"earth_hawaii.png", 409, 1501, 256, 128},
    {"earth_chile.png", 2412, 2321, 256, 512},
};
constexpr int detail_raster_width = 8192, detail_raster_height = 4096;

std::string join(const std::string& dir, const std::string& rel) {
    // An empty directory has to give an empty path, which exists() rejects; joining it would leave
    // a relative path that is looked up in the working directory.
    if (dir.empty()) return {};
    return (fs::path(dir) / rel).string();
}

bool exists(const std::string& path) {
    // With an error code the check does not throw on a file system error; such a path simply
    // counts as absent.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool load(const std::string& path, image_buffer& image) {
    return exists(path) && load_image_file(path, image) && image.width > 0;
}

int largest_power_of_two(int v) {
    // Doubles while the next power still fits, so 5400 gives 4096; anything below 2 gives 1.
    int p = 1;
    while (p * 2 <= v) p *= 2;
    return p;
}

// A 2:1 map no wider than 4096 and no wider than its source, in powers of two.
void map_size(const image_buffer& source, int divisor, int& width, int& height) {
    // The larger of the width and twice the height counts as the source's width: 5400 x 2700 gives
    // 4096, and a square 1024 x 1024 picture gives 2048.
    width = std::min(4096, largest_power_of_two(std::max(source.width, source.height * 2)));
    // The lower bound of 8 keeps the height at 4 or more. The result stays a power of two only if
    // the divisor is one: 4096 / 4 = 1024, but 4096 / 3 = 1365.
    width = std::max(8, width / divisor);
    height = width / 2;
}

// Night lights without the dim terrain and sea under them, which the additive layer would
// add as a wash: each channel loses a little more than its median, the level of the ground.
image_buffer lights_only(const image_buffer& night) {
    image_buffer out = convert_channels(night, 3);
    const std::size_t n = out.pixels.size() / 3;
    // The n > 0 test keeps an empty image away from the median lookup, which would read past an
    // empty vector.
    for (int k = 0; k < 3 && n > 0; ++k) {
        std::vector<std::uint8_t> channel(n);
        for (std::size_t i = 0; i < n; ++i) channel[i] = out.pixels[3 * i + k];
        // Only the middle element has to be in its sorted place, so a full sort is not needed. It
        // works on a copy of the channel, since reordering the image itself would scramble the
        // pixels.
        std::nth_element(channel.begin(), channel.begin() + std::ptrdiff_t(n / 2), channel.end());
        // A median of 20 gives a floor of 1.3 x 20 + 4 = 30. The cap of 200 keeps the divisor
        // below at 55 or more; a median of 255 would otherwise give 335.5 and turn it negative.
        const float floor = std::min(200.0f, 1.3f * channel[n / 2] + 4.0f);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t& v = out.pixels[3 * i + k];
            // Stretches what lies above the floor back to the full range: with a floor of 30, a
            // value of 120 becomes 90 / 225 = 0.4 and is stored as 102, while 30 and below become
            // 0.
            const float x = std::max(0.0f, (v - floor) / (255.0f - floor));
            v = static_cast<std::uint8_t>(std::min(255.0f, 255.0f * x + 0.5f));
        }
    }
    return out;
}

// Holds references to the sources and options, so both must outlive it; build_textures keeps them
// for the whole run.
struct builder {
    const texture_sources& src;
    const build_options& opt;
    std::vector<texture_result> results;

    std::string st(const std::string& name) const { return join(src.stellarium, "textures/" + name); }
    std::string tg(const std::string& rel) const { return join(src.three_globe, rel); }

    void save(const std::string& dir, const std::string& name, const std::string& source,
              const image_buffer& image) {
        // Starts as unwritten, so an empty image, the sign of an unusable input, is still recorded
        // under its name.
        texture_result r{name, source, false};
        if (image.width > 0) {
            // A failure to create the directory is not thrown; it shows up when the file cannot be
            // saved.
            std::error_code ec;
            fs::create_directories(dir, ec);
            const std::string path = (fs::path(dir) / name).string();
            const bool png = name.size() > 4 && name.substr(name.size() - 4) == ".png";
            // PNG keeps the image's channels, including the alpha the ring strips need. JPEG has
            // no alpha, so one or two channels are written as grey and the rest as RGB.
            r.written = png ? save_png(image, path) : save_jpeg(convert_channels(image, image.channels <= 2 ? 1 : 3), path);
        }
        results.push_back(r);
    }
    void missing(const std::string& name) { results.push_back({name, "", false}); }

    // A body map from the first source present, resampled to a power-of-two 2:1 map.
    void body_map(const std::string& name, const std::vector<std::string>& candidates) {
        for (const std::string& path : candidates) {
            image_buffer image;
            // A file that is present but cannot be decoded is passed over like an absent one.
            if (!load(path, image)) continue;
            int w, h;
            map_size(image, opt.size_divisor, w, h);
            save(opt.texture_dir, name, path, resample_image(convert_channels(image, 3), w, h, true));
            return;
        }
        missing(name);
    }

    // The best Earth map available (the crops come from it too).
    bool earth_source(image_buffer& image, std::string& from) {
        for (const std::string& path :
             {tg("example/img/earth-blue-marble.jpg"),
              join(src.marble, "data/maps/earth/bluemarble/bluemarble.jpg"),
              join(src.xplanet, "images/earth.jpg")}) {
            if (load(path, image)) {
                from = path;
                return true;
            }
        }
        return false;
    }

    void planets() {
        body_map("sun.jpg", {st("sun.png"), join(src.xplanet, "images/sun.jpg")});
        for (const char* p : {"mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune",
                              "pluto"})
            body_map(std::string(p) + ".jpg", {st(std::string(p) + ".png")});
        body_map("moon.jpg", {st("moon_4k.jpg"), st("moon.png")});
        for (const char* s : {"phobos", "deimos", "io", "europa", "ganymede", "callisto", "mimas",
                              "titan", "charon"})
            body_map(std::string(s) + ".jpg", {st(std::string(s) + ".png")});
    }

    // The crops and the water mask are cut from the full-size map, not from the reduced earth.jpg,
    // so they keep the source's detail.
    void earth() {
        image_buffer world;
        std::string from;
        if (earth_source(world, from)) {
            world = convert_channels(world, 3);
            int w, h;
            map_size(world, opt.size_divisor, w, h);
            save(opt.texture_dir, "earth.jpg", from, resample_image(world, w, h, true));
            for (const detail_crop& c : detail_crops) {
                // Raster, origin and size shrink together, so a crop covers nearly the same ground
                // at any divisor: at 4 the first one starts at 1683, 193 in a 2048 x 1024 raster.
                // The lower bound of 1 matters for the 128-pixel height, which a divisor of 256
                // would reduce to 0.
                const int d = opt.size_divisor;
                save(opt.texture_dir, c.name, from + " (crop)",
                     crop_global_raster(world, detail_raster_width / d, detail_raster_height / d,
                                        c.x0 / d, c.y0 / d, std::max(1, c.width / d),
                                        std::max(1, c.height / d)));
            }
        } else {
            missing("earth.jpg");
            for (const detail_crop& c : detail_crops) missing(c.name);
        }
        earth_layer("earth_cloud.jpg",
                    {tg("example/clouds/clouds.png"), st("earth-clouds.png")},
                    [](const image_buffer& i) {
                        // White clouds whose density is the alpha, or a plain grey picture.
                        return convert_channels(grey_from_alpha(i), 3);
                    });
        earth_layer("earth_lights.jpg",
                    {tg("example/img/earth-night.jpg"),
                     join(src.marble, "data/maps/earth/citylights/citylights.jpg"),
                     join(src.xplanet, "images/night.jpg")},
                    [](const image_buffer& i) { return lights_only(i); });
        if (exists(tg("example/img/earth-water.png"))) {
            earth_layer("earth_specular.jpg", {tg("example/img/earth-water.png")},
                        [](const image_buffer& i) { return convert_channels(convert_channels(i, 1), 3); });
        } else if (!from.empty()) {
            // No packaged ocean mask: water told from the colours of the Earth map.
            int w, h;
            // Water is decided at full size and averaged afterwards, so coasts get intermediate
            // greys when the map shrinks.
            map_size(world, opt.size_divisor, w, h);
            save(opt.texture_dir, "earth_specular.jpg", from + " (water by colour)",
                 resample_image(convert_channels(ocean_mask_from_colour(world), 3), w, h, true));
        } else {
            missing("earth_specular.jpg");
        }
    }

    // Conversion comes before resampling, so lights_only takes its median from the source's own
    // pixels and not from averaged ones.
    void earth_layer(const std::string& name, const std::vector<std::string>& candidates,
                     const std::function<image_buffer(const image_buffer&)>& convert) {
        for (const std::string& path : candidates) {
            image_buffer image;
            if (!load(path, image)) continue;
            int w, h;
            map_size(image, opt.size_divisor, w, h);
            save(opt.texture_dir, name, path, resample_image(convert(image), w, h, true));
            return;
        }
        missing(name);
    }

    void rings() {
        const int width = std::max(8, 1024 / opt.size_divisor);
        const double s_in = saturn_mesh_inner * saturn_radius_km;
        const double s_out = saturn_mesh_outer * saturn_radius_km;
        image_buffer radial;
        const std::string st_rings = st("saturn_rings_radial.png");
        if (load(st_rings, radial)) {
            save(opt.texture_dir, "saturn_rings.png", st_rings,
                 ring_strip_from_radial(radial, stellarium_saturn_ring_inner,
                                        stellarium_saturn_ring_outer, s_in, s_out, width));
        } else {
            const float tan[3] = {210, 192, 165};
            save(opt.texture_dir, "saturn_rings.png", "made from ring radii and optical depths",
                 ring_strip_from_bands(saturn_ring_bands(), s_in, s_out, width, tan));
        }
        // The narrow Uranian rings are finer than any packaged picture resolves.
        const float grey[3] = {150, 150, 150};
        save(opt.texture_dir, "uranus_rings.png", "made from ring radii and optical depths",
             ring_strip_from_bands(uranus_ring_bands(), uranus_mesh_inner * uranus_radius_km,
                                   uranus_mesh_outer * uranus_radius_km, width, grey));
    }

    void milky_way() {
        const int w = std::max(8, 2048 / opt.size_divisor), h = w / 2;
        image_buffer panorama;
        const std::string mw = st("milkyway.png");
        if (load(mw, panorama)) {
            // Stellarium's panorama is equatorial with RA 90 degrees at its left edge and RA
            // growing to the left (measured from the Magellanic Clouds and the Galactic centre).
            const equirect_layout source{90, -1};
            // Each output pixel is a Galactic direction and the panorama is equatorial, so the
            // matrix must lead from Galactic to equatorial, the way from output to source.
            save(opt.texture_dir, "milkyway.jpg", mw,
                 reproject_equirect(convert_channels(panorama, 3), source, w, h, milky_way_layout,
                                    celestial_frames().gal_to_eq));
        } else {
            missing("milkyway.jpg");
        }
        // The two model pictures are made whether or not the panorama was found.
        save(opt.texture_dir, "milkyway2.jpg", "made from a model of the Galaxy (visible light)",
             render_milky_way_model(w, h, false));
        save(opt.texture_dir, "milkyway_IR.jpg", "made from a model of the Galaxy (infrared)",
             render_milky_way_model(w, h, true));
    }

    void pictures() {
        save(opt.texture_dir, "galaxy_class.png", "made from analytic light profiles",
             render_galaxy_classes(std::max(8, 256 / opt.size_divisor)));
        // The splash keeps its size at every divisor and goes to the data directory, so it is
        // absent from texture_file_names().
        save(opt.data_dir, splash_file_name, "made as a rendered star field",
             render_splash(512, 384, 2026));
    }
};

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. It is separate from the builder's steps: a texture added there must be named here as
// well.
const std::vector<std::string>& texture_file_names() {
    static const std::vector<std::string> names = {
        "sun.jpg", "mercury.jpg", "venus.jpg", "earth.jpg", "mars.jpg", "jupiter.jpg",
        "saturn.jpg", "uranus.jpg", "neptune.jpg", "pluto.jpg", "saturn_rings.png",
        "uranus_rings.png", "earth_japan.png", "earth_hawaii.png", "earth_chile.png",
        "earth_cloud.jpg", "earth_lights.jpg", "earth_specular.jpg", "moon.jpg", "phobos.jpg",
        "deimos.jpg", "io.jpg", "europa.jpg", "ganymede.jpg", "callisto.jpg", "mimas.jpg",
        "titan.jpg", "charon.jpg", "milkyway.jpg", "milkyway2.jpg", "milkyway_IR.jpg",
        "galaxy_class.png"};
    return names;
}

std::vector<texture_result> build_textures(const texture_sources& sources,
                                           const build_options& options) {
    build_options opt = options;
    // Works on a copy, leaving the caller's options alone. The lower limit prevents a division by
    // zero in the steps, and the upper one still leaves a 32 x 16 raster for the crops.
    opt.size_divisor = std::clamp(opt.size_divisor, 1, 256);
    builder b{sources, opt, {}};
    b.planets();
    b.earth();
    b.rings();
    b.milky_way();
    b.pictures();
    return b.results;
}
