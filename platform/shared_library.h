#pragma once
// Libraries opened when first needed instead of at start-up: the movie and audio libraries
// bring some 150 others with them, and linking those took the dynamic loader about 0.1 s
// before main ran, whether or not a show ever plays a movie.
#include <string>

// An opened library stays open for the life of the process: the media libraries keep threads
// and tables beyond any one use, and closing them at exit would leave what they hold to look
// like leaks.
struct shared_library {
    void* handle = nullptr;
    std::string error;  // why it did not open, or which function it lacks

    shared_library() = default;
    shared_library(const shared_library&) = delete;
    shared_library& operator=(const shared_library&) = delete;
};

// Opens the library by its file name ("libmpv.so.2"); false with the reason in library.error.
bool open_shared_library(shared_library& library, const std::string& file_name);

// The address of a function the library exports, or null (the name then goes into error).
void* shared_library_function(shared_library& library, const char* name);

// Sets `function` to the library's function of that name; false when there is none.
template <class F>
bool bind_library_function(shared_library& library, const char* name, F*& function) {
    function = reinterpret_cast<F*>(shared_library_function(library, name));
    return function != nullptr;
}
