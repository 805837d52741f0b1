# The x86-64 twin: the same sources, built only so that the Windows tests run
# at full speed under 64-bit Wine. Never shipped.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MEMSTATUS_MINGW_TARGET x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
