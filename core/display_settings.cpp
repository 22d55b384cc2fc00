#include "core/display_settings.h"

display_settings settings;
