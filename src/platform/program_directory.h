#pragma once

// The directory that holds the running program, as the operating system
// knows it (never from the argument list or the environment), without a
// trailing separator; nullptr when it cannot be told.
const char* program_directory();
