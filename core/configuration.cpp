#include "core/configuration.h"

configuration config;

void init_data_directories() {}
void read_configuration(const std::string&) {}
