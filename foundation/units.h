#pragma once
// The scene's unit conversions, each defined once. The astronomical unit is the IAU 2012
// Resolution B2 value, the parsec 648000/pi au (IAU 2015 Resolution B2), the light year a
// Julian year (365.25 d of 86400 s) at c = 299792.458 km/s.
#include <numbers>

inline constexpr double km_per_au = 149597870.7;
inline constexpr double au_per_parsec = 648000.0 / std::numbers::pi;
inline constexpr double km_per_parsec = km_per_au * au_per_parsec;
inline constexpr double parsecs_per_km = 1.0 / km_per_parsec;
inline constexpr double parsecs_per_au = 1.0 / au_per_parsec;
inline constexpr double km_per_light_year = 299792.458 * 86400.0 * 365.25;
inline constexpr double light_years_per_parsec = km_per_parsec / km_per_light_year;
// The Earth's equatorial radius of the body table, the air's shell and the Moon's parallax.
inline constexpr double earth_equatorial_radius_km = 6378.14;
