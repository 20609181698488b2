#pragma once

// Standard error, written by one thread at a time: the run's messages and
// the progress line.

#include "platform/printf_format.h"

// A message on standard error, "vekscan: " first, clearing the progress
// line if one is shown. Any thread may call it.
void say(const char* format, ...) VEK_PRINTF_FORMAT(1, 2);

// Draws line as the progress line, over the one shown.
void draw_progress_line(const char* line);

// Takes the progress line off the screen, if it is shown.
void clear_progress();
