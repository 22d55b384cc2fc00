#pragma once
// The program's spine: start-up in its fixed order, the standalone and network bodies, and the
// shutdown that stops every thread and tears the window down before static destructors run.
#include <string>

// At most 15 characters, safe for a file name; empty when the host name was unusable.
extern std::string machine_name;
// "Celvan  Ver.1.1.0": the splash window and the About box show it.
extern std::string program_caption;

void take_system_info();
int processor_count();
unsigned cpu_feature_bits();

// False when this process must end: another instance runs (it was asked to raise its window)
// or the check could not be made (the reason goes to stderr).
bool single_instance_check();

// False when a termination request ended the wait for the controller.
bool init_network_mode();
int run_standalone_window();
int run_network_window();
void shut_down();

// 0 after a normal end and for a second instance that handed over to the first; non-zero when
// start-up failed.
int win_main();
