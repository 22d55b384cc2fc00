#pragma once
// The configured data directories and the placing of data-file names into them.
#include <cstdio>
#include <string>

// One data directory: empty for the current directory, otherwise ending in '/'.
struct directory_spec {
    std::string directory;
};

// Backslashes become '/', and a missing trailing separator is added, so "data", "data/" and
// "data\" give the same spec. An empty text gives the current directory.
void set_directory_spec(directory_spec& spec, const std::string& text);

// The name's own directory is dropped (so a listed name cannot climb out of its directory) and
// the rest joined to the directory. When no file of that exact name exists but one whose name differs
// only in letter case does, that one's path is returned. Empty when the name holds no file name
// (empty, ".", "..", or ending in a separator).
std::string data_file_path(const directory_spec& spec, const std::string& name);

// fopen of data_file_path; null when the name holds no file name, names a directory, or the file
// cannot be opened.
std::FILE* open_data_file(const directory_spec& spec, const std::string& name, const char* mode);
