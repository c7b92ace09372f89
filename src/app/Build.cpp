/*
 * Defines the build flag from a macro at compile time.
 */
#include "app/Build.h"

#ifdef ZENTREL_DEV_BUILD
const bool Build::dev = true;
#else
const bool Build::dev = false;
#endif
