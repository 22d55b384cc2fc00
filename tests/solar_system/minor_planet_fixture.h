/*
 * Turns records and text into temporary files and passes them to the program's own readers, so
 * tests fill the global table without data files on disk. Records go through the real encoder and
 * name lines through the real formatter, so a fault in either shows up in these tests too.
 */
#pragma once
// Element records and names-file lines made in memory, handed to the readers as files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "solar_system/minor_planet_format.h"
#include "solar_system/minor_planets.h"

// unique_ptr does not call its deleter on null, so fclose gets an open file.
struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

inline file_ptr file_with(const std::string& bytes) {
    // tmpfile can fail; the null pointer is passed on and the callers' ASSERT_TRUE stops there.
    file_ptr f(std::tmpfile());
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f.get());
        // The position is at the end after writing, and a stream needs repositioning between
        // writing and reading.
        std::rewind(f.get());
    }
    return f;
}

// An orbit in the ecliptic with its perihelion on the x axis at the epoch (J2000.0).
inline minor_planet_elements elements(std::int32_t number, float mean_motion,
                                      float eccentricity = 0.1f) {
    minor_planet_elements e;
    e.number = number;
    e.epoch_jd = 2451545.0;
    e.eccentricity = eccentricity;
    e.mean_motion_deg_per_day = mean_motion;
    return e;
}

inline std::string element_bytes(const std::vector<minor_planet_elements>& records) {
    std::string bytes;
    for (const auto& r : records) {
        const auto b = encode_minor_planet_record(r);
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return bytes;
}

inline std::string name_line(long number, bool dwarf, bool major, const std::string& english,
                             const std::string& japanese) {
    std::string line;
    // ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE(format_small_object_name_line({number, dwarf, major, english, japanese}, line));
    return line + "\n";
}

inline void read_element_file(const std::string& bytes, int kind) {
    file_ptr f = file_with(bytes);
    ASSERT_TRUE(f);
    EXPECT_TRUE(read_minor_planets(f.get(), kind));
}

inline void read_names_file(const std::string& text) {
    file_ptr f = file_with(text);
    ASSERT_TRUE(f);
    EXPECT_TRUE(read_small_object_names(f.get()));
}
