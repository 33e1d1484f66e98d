#pragma once

// The system's own header on Windows, for the few files that call the system directly:
// without its min and max macros (they break std::min and std::max) and without the parts
// of it that nothing here uses. Empty elsewhere.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
