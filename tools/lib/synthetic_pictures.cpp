#include "tools/lib/synthetic_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/colour.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The value below which a share q of the values lies.
float percentile(std::vector<float> values, double q) {
    if (values.empty()) return 0;
    const std::size_t k = std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

double smooth_edge(double r, double start, double end) {
    if (r <= start) return 1;
    if (r >= end) return 0;
    const double t = (r - start) / (end - start);
    return 1 - t * t * (3 - 2 * t);
}

// Light of one galaxy class at (x, y) in units of its radius (before the sky projection),
// as a bulge and a disc brightness.
struct galaxy_light {
    double bulge = 0;
    double disc = 0;
    double dust = 0;  // 0..1, how much of the disc light a lane removes
};

// de Vaucouleurs r^(1/4) law with effective radius re.
double de_vaucouleurs(double r, double re) {
    return std::exp(-7.669 * (std::pow(std::max(r, 1e-4) / re, 0.25) - 1));
}

// Two-armed logarithmic spiral modulation of an exponential disc of scale length h.
double spiral_disc(double r, double phi, double h, double pitch_deg, double contrast) {
    const double disc = std::exp(-r / h);
    const double k = 1.0 / std::tan(pitch_deg * pi / 180);
    const double wave = 0.5 * (1 + std::cos(2 * (phi - k * std::log(std::max(r, 1e-3)))));
    return disc * ((1 - contrast) + contrast * 2.2 * std::pow(wave, 3));
}

struct blob {
    double x, y, size, weight;
};

galaxy_light class_light(int cls, double x, double y, const std::vector<blob>& blobs) {
    galaxy_light g;
    const double r = std::hypot(x, y);
    const double phi = std::atan2(y, x);
    switch (cls) {
    case 0: g.bulge = de_vaucouleurs(r, 0.22); break;
    case 1: g.bulge = de_vaucouleurs(r, 0.22); break;  // flattened by the projection
    case 2:
        g.bulge = 0.8 * de_vaucouleurs(r, 0.12);
        g.disc = 0.5 * std::exp(-r / 0.22);
        break;
    case 3:
        g.bulge = 0.9 * de_vaucouleurs(r, 0.12);
        g.disc = 0.6 * spiral_disc(r, phi, 0.25, 10, 0.5);
        break;
    case 4:
    case 7:
        g.bulge = 0.5 * de_vaucouleurs(r, 0.09);
        g.disc = 0.7 * spiral_disc(r, phi, 0.27, 15, 0.6);
        g.dust = 0.5 * std::pow(0.5 * (1 + std::cos(2 * (phi - 3.7 * std::log(std::max(r, 1e-3)) +
                                                           0.5))),
                                6);
        break;
    case 5:
        g.bulge = 0.15 * de_vaucouleurs(r, 0.06);
        g.disc = 0.9 * spiral_disc(r, phi, 0.3, 25, 0.75);
        break;
    default:  // irregular: clumps of young stars over a faint patchy body
        g.disc = 0.04 * std::exp(-r / 0.35);
        for (const blob& b : blobs) {
            const double d2 = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
            g.disc += b.weight * std::exp(-d2 / (2 * b.size * b.size));
        }
        break;
    }
    return g;
}

// Axis ratio and position angle (radians) each class is shown with.
void class_view(int cls, double& axis_ratio, double& angle) {
    switch (cls) {
    case 1: axis_ratio = 0.5, angle = 0.5; break;
    case 2: axis_ratio = 0.45, angle = -0.4; break;
    case 7: axis_ratio = 0.26, angle = 0.65; break;  // M31: inclination 77 degrees
    default: axis_ratio = 1, angle = 0; break;
    }
}

}  // namespace

image_buffer render_galaxy_classes(int side) {
    image_buffer out;
    if (side < 8 || !alloc_image(out, 8 * side, side, 4)) return out;
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> uni(-1, 1);
    std::vector<blob> blobs;
    for (int i = 0; i < 40; ++i) {
        const double x = 0.55 * uni(rng), y = 0.4 * uni(rng) + 0.15 * x;
        blobs.push_back({x, y, 0.02 + 0.05 * (uni(rng) + 1) / 2, 0.15 + 0.3 * (uni(rng) + 1)});
    }
    const vec3f bulge_colour{1.0f, 0.82f, 0.6f};
    const vec3f disc_colour{0.75f, 0.85f, 1.0f};
    for (int cls = 0; cls < 8; ++cls) {
        double q, angle;
        class_view(cls, q, angle);
        std::vector<float> rgb(3 * side * side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Sprite coordinates in half-sides, then in galaxy radii (radius = 0.8).
                const double sx = (2.0 * (x + 0.5) / side - 1) / 0.8;
                const double sy = (1 - 2.0 * (y + 0.5) / side) / 0.8;
                const double c = std::cos(angle), s = std::sin(angle);
                const double gx = c * sx + s * sy;
                const double gy = (-s * sx + c * sy) / q;
                const galaxy_light g = class_light(cls, gx, gy, blobs);
                const double taper = smooth_edge(std::hypot(sx, sy), 0.85, 1.2);
                const double disc = g.disc * (1 - g.dust) * taper;
                const double bulge = g.bulge * taper;
                float* p = &rgb[3 * (y * side + x)];
                p[0] = float(bulge * bulge_colour.x + disc * disc_colour.x);
                p[1] = float(bulge * bulge_colour.y + disc * disc_colour.y);
                p[2] = float(bulge * bulge_colour.z + disc * disc_colour.z);
            }
        }
        // Tone curve: the nucleus saturates so that the outer light shows.
        const float reference = percentile(rgb, 0.985);
        const float scale = reference > 0 ? 1.0f / reference : 0.0f;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const float* p = &rgb[3 * (y * side + x)];
                pixel_value v;
                float top = 0;
                for (int k = 0; k < 3; ++k) {
                    v.c[k] = 255.0f * std::min(1.0f, std::pow(p[k] * scale, 0.55f));
                    top = std::max(top, v.c[k]);
                }
                v.c[3] = top;
                set_pixel_top_down(out, cls * side + x, y, v);
            }
        }
    }
    return out;
}

namespace {

// Galactocentric model (pc): Sun at (-8000, 0, 20); stellar and dust densities at p.
struct galaxy_density {
    double stars_disc = 0, stars_bulge = 0, dust = 0;
};

galaxy_density galaxy_at(double x, double y, double z) {
    galaxy_density d;
    const double R = std::hypot(x, y);
    const double az = std::abs(z);
    const double theta = std::atan2(y, x);
    // Four-armed logarithmic spiral of 12 degrees pitch.
    const double k = 1.0 / std::tan(12 * pi / 180);
    const double wave = 0.5 * (1 + std::cos(4 * (theta - k * std::log(std::max(R, 100.0) / 8000))));
    const double arms = 0.6 + 1.2 * std::pow(wave, 4);
    const double hole = 1 - std::exp(-std::pow(R / 2500, 2));
    d.stars_disc = std::exp(-R / 2600) * (std::exp(-az / 300) + 0.03 * std::exp(-az / 900)) *
                   arms * hole;
    // Bar 25 degrees from the Sun-centre line, scale lengths 1.7, 0.64 and 0.44 kpc
    // (Dwek et al. 1995, ApJ 445, 716, model G2).
    const double c = std::cos(25 * pi / 180), s = std::sin(25 * pi / 180);
    const double bx = c * x + s * y, by = -s * x + c * y;
    const double rs =
        std::sqrt(std::pow(std::pow(bx / 1700, 2) + std::pow(by / 640, 2), 2) + std::pow(z / 440, 4));
    d.stars_bulge = 1.5 * std::exp(-0.5 * rs * rs);
    d.dust = std::exp(-R / 3200) * std::exp(-az / 110) * arms * hole;
    return d;
}

}  // namespace

image_buffer render_milky_way_model(int width, int height, bool infrared) {
    image_buffer out;
    if (width < 4 || height < 2 || !alloc_image(out, width, height, 3)) return out;
    // Extinction per pc of dust density 1: about 1 magnitude per kpc in V at the Sun, a tenth
    // of it in the near infrared; reddened per channel (red, green, blue).
    const double kappa = infrared ? 0.0012 : 0.012;
    const double redden[3] = {0.65, 0.82, 1.0};
    const vec3f disc_colour = infrared ? vec3f{1.0f, 0.8f, 0.6f} : vec3f{0.85f, 0.9f, 1.0f};
    const vec3f bulge_colour = infrared ? vec3f{1.0f, 0.75f, 0.5f} : vec3f{1.0f, 0.85f, 0.65f};
    std::vector<float> sum(3 * std::size_t(width) * height);
    constexpr int steps = 120;
    constexpr double s_max = 30000;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double l, b;
            equirect_pixel_angles(milky_way_layout, width, height, x, y, l, b);
            const vec3d d = direction_from_angles(l, b);
            double tau = 0, light[3] = {0, 0, 0};
            double s_prev = 0;
            for (int i = 1; i <= steps; ++i) {
                // Steps grow with distance: fine near the Sun where the dust lane forms.
                const double s = s_max * std::pow(double(i) / steps, 2.0);
                const double ds = s - s_prev;
                const double sm = 0.5 * (s + s_prev);
                s_prev = s;
                const galaxy_density g = galaxy_at(-8000 + sm * d.x, sm * d.y, 20 + sm * d.z);
                const double disc = g.stars_disc * ds, bulge = g.stars_bulge * ds;
                for (int k = 0; k < 3; ++k) {
                    const double atten = std::exp(-tau * redden[k]);
                    const double e = disc * (&disc_colour.x)[k] + bulge * (&bulge_colour.x)[k];
                    light[k] += e * atten;
                }
                tau += kappa * g.dust * ds;
            }
            float* p = &sum[3 * (std::size_t(y) * width + x)];
            for (int k = 0; k < 3; ++k) p[k] = float(light[k]);
        }
    }
    // The faint high-latitude light becomes the dark sky; the bright band saturates a little.
    float floor[3], scale[3];
    for (int k = 0; k < 3; ++k) {
        std::vector<float> channel(sum.size() / 3);
        for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = sum[3 * i + k];
        floor[k] = percentile(channel, 0.5);
        const float reference = percentile(channel, 0.999) - floor[k];
        scale[k] = reference > 0 ? 1.0f / reference : 0.0f;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* p = &sum[3 * (std::size_t(y) * width + x)];
            pixel_value v;
            for (int k = 0; k < 3; ++k) {
                // Quadratic toe: the sky fades smoothly into black below the floor light.
                const float above = std::max(0.0f, p[k] - 0.8f * floor[k]);
                const float lifted = above * above / (above + 0.2f * floor[k] + 1e-30f);
                v.c[k] = 255.0f * std::min(1.0f, std::pow(lifted * scale[k], 0.6f));
            }
            set_pixel_top_down(out, x, y, v);
        }
    }
    return out;
}

std::vector<ring_band> saturn_ring_bands() {
    return {
        {66900, 74510, 0.001},    // D ring
        {74510, 91975, 0.08},     // C ring
        {77870, 77930, 0.0},      // Colombo gap
        {87491, 87523, 0.0},      // Maxwell gap
        {91975, 99000, 1.0},      // B ring, inner
        {99000, 104500, 2.0},     //
        {104500, 110000, 4.0},    // B ring, opaque core
        {110000, 117507, 2.0},    //
        {117507, 122340, 0.12},   // Cassini division
        {117680, 118040, 0.0},    // Huygens gap
        {122340, 129000, 0.6},    // A ring, inner
        {129000, 136780, 0.45},   // A ring, outer
        {133423, 133745, 0.0},    // Encke gap
        {136487, 136522, 0.0},    // Keeler gap
        {140155, 140205, 0.5},    // F ring core
    };
}

std::vector<ring_band> uranus_ring_bands() {
    // Ring radius +- half its mean width.
    const double rings[][3] = {
        {41837, 1.5, 0.3},  // 6
        {42234, 2.0, 0.5},  // 5
        {42571, 2.5, 0.3},  // 4
        {44718, 7.0, 0.4},  // alpha
        {45661, 8.0, 0.3},  // beta
        {47176, 1.6, 0.3},  // eta
        {47627, 2.5, 1.5},  // gamma
        {48300, 5.0, 0.5},  // delta
        {50023, 2.0, 0.2},  // lambda
        {51149, 58.0, 1.5}, // epsilon
    };
    std::vector<ring_band> bands;
    for (const auto& r : rings) bands.push_back({r[0] - r[1] / 2, r[0] + r[1] / 2, r[2]});
    return bands;
}

image_buffer render_splash(int width, int height, unsigned seed) {
    image_buffer out;
    if (width < 16 || height < 16 || !alloc_image(out, width, height, 3)) return out;
    std::vector<float> sky(3 * std::size_t(width) * height, 0.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uni(0, 1);
    // A faint diagonal band of unresolved light.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = (y - 0.55 * height) - 0.35 * (x - 0.5 * width);
            const double band = 0.07 * std::exp(-d * d / (2 * 45.0 * 45.0));
            float* p = &sky[3 * (std::size_t(y) * width + x)];
            p[0] += float(band * 0.8), p[1] += float(band * 0.85), p[2] += float(band);
        }
    }
    // Stars: counts grow by 10^0.4 per magnitude; brightness 10^(-0.4 m).
    const int stars = width * height / 60;
    for (int i = 0; i < stars; ++i) {
        const double m = 6.0 * std::pow(uni(rng), 0.35);
        const double flux = std::pow(10.0, -0.4 * m) * 2.5;
        const double px = uni(rng) * width, py = uni(rng) * height;
        const float temperature = float(3000 + 17000 * std::pow(uni(rng), 2.0));
        vec3f c = normalize_to_max_component(blackbody_colour(temperature));
        const double radius = 0.6 + 1.6 * flux;
        const int r = int(std::ceil(3 * radius));
        for (int y = int(py) - r; y <= int(py) + r; ++y) {
            for (int x = int(px) - r; x <= int(px) + r; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const double d2 = (x + 0.5 - px) * (x + 0.5 - px) + (y + 0.5 - py) * (y + 0.5 - py);
                const double a = flux * std::exp(-d2 / (2 * radius * radius));
                float* p = &sky[3 * (std::size_t(y) * width + x)];
                p[0] += float(a * c.x), p[1] += float(a * c.y), p[2] += float(a * c.z);
            }
        }
    }
    // The caption (top, from x = 250) and the status line (bottom) stay dark and readable.
    const int top = std::max(1, height * 36 / 384);
    const int bottom = height - std::max(1, height * 40 / 384);
    for (int y = 0; y < height; ++y) {
        double keep = 1;
        if (y < top) keep = 0.08;
        else if (y < top + 12) keep = 0.08 + 0.92 * (y - top) / 12.0;
        if (y >= bottom) keep = 0.08;
        else if (y >= bottom - 12) keep = std::min(keep, 0.08 + 0.92 * (bottom - y) / 12.0);
        for (int x = 0; x < width; ++x) {
            const float* p = &sky[3 * (std::size_t(y) * width + x)];
            pixel_value v;
            for (int k = 0; k < 3; ++k) v.c[k] = 255.0f * linear_to_srgb(float(p[k] * keep));
            set_pixel_top_down(out, x, y, v);
        }
    }
    return out;
}
