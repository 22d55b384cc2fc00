#pragma once
// One running instance per machine: an abstract UNIX socket stands in for the named mutex.
// The first instance binds the name and keeps it for the life of the process; a later one
// finds the name taken, asks the first to restore and raise its window, and ends.
#include <string>

enum class instance_check_result {
    first,          // this process holds the name
    other_running,  // another instance holds it and was asked to raise its window
    failed,         // no socket could be made; error says why
};

instance_check_result acquire_single_instance(const std::string& name, std::string& error);

// First instance, main thread: true when another instance has asked for the window since the
// last call. Never blocks for long; false when the name is not held.
bool take_raise_request();

// Gives the name up (the process end does the same).
void release_single_instance();
