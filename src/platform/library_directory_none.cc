#include "platform/library_directory.h"

// A system that cannot tell where code was loaded from.
const char* library_directory() { return nullptr; }
