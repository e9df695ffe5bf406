// Anchors the library until its first routines land.
#include "common/component_error.h"
#include "common/context.h"
