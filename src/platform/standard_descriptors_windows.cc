#include "platform/standard_descriptors.h"

// The C runtime keeps descriptors 0, 1 and 2 for the standard streams even
// when they have no handle (their handle is then -2): no file opened later
// is given their numbers.
void open_standard_descriptors() {}
