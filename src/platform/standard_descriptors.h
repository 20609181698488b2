#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes its number (a message meant for
// standard error would then be written into it). As the C library does for
// a set-user-ID program, the descriptor is opened the other way round
// (standard input for writing, the two outputs for reading): a use of it
// fails as a use of the closed one did. Called first in main, before
// anything is opened.
void open_standard_descriptors();
