// The one place the program's version lives; the code and the version
// resource both read it.
#pragma once

#define APP_VERSION_MAJOR 1
#define APP_VERSION_MINOR 0
#define APP_VERSION_PATCH 0
#define APP_VERSION_BUILD 0

#define APP_VERSION_STRINGIFY2(x) #x
#define APP_VERSION_STRINGIFY(x) APP_VERSION_STRINGIFY2(x)
#define APP_VERSION_STRING                                                                                             \
    APP_VERSION_STRINGIFY(APP_VERSION_MAJOR)                                                                           \
    "." APP_VERSION_STRINGIFY(APP_VERSION_MINOR) "." APP_VERSION_STRINGIFY(                                            \
        APP_VERSION_PATCH) "." APP_VERSION_STRINGIFY(APP_VERSION_BUILD)
