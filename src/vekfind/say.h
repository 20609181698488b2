#pragma once

// vekfind's messages on standard error, "vekfind: " first.

#include "platform/printf_format.h"

void say(const char* format, ...) VEK_PRINTF_FORMAT(1, 2);
