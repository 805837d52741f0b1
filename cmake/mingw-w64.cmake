# The MinGW-w64 cross compilers with the posix thread model (GoogleTest
# needs std::mutex, which the win32 model lacks), for the toolchain file that
# sets MEMSTATUS_MINGW_TARGET (i686-w64-mingw32 or x86_64-w64-mingw32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MEMSTATUS_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MEMSTATUS_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${MEMSTATUS_MINGW_TARGET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MEMSTATUS_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages (find_package) only from the MinGW root: the build machine's own
# GoogleTest, for instance, is a Linux library.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
