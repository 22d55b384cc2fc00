/*
 * Loads a library through dlopen and looks up its functions by name, leaving the reason for a
 * failure in the library's own error text.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

bool open_shared_library(shared_library& library, const std::string& file_name) {
    if (library.handle) return true;
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    library.handle = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
        const char* why = dlerror();
        library.error = why ? why : "cannot open " + file_name;
        return false;
    }
    return true;
}

void* shared_library_function(shared_library& library, const char* name) {
    if (!library.handle) return nullptr;
    void* function = dlsym(library.handle, name);
    if (!function) library.error = std::string("no function ") + name;
    return function;
}
