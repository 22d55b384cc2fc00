#pragma once
// The scene initialisation that both bodies run before the main window exists.

// The result of the star catalogue reader.
extern bool star_catalogue_loaded;
// The start time that init_scene set (Julian date, UT).
extern double start_julian_date_value;

// Every catalogue in the fixed order, each step announced on the splash window. True when the
// NGC catalogue was read; false when a required file is missing or the NGC reader fails.
bool load_catalogues();

// Window geometry, display defaults, catalogues, bindings, credit scripts, the Earth as
// target and the start time with one forced recomputation of positions.
void init_scene();
