# GoogleTest for the test executables. An installed package comes first (MSYS2
# ships one; so does Debian for native builds); otherwise the sources that
# Debian's googletest package puts in /usr/src/googletest are built here.
# Nothing is downloaded.
#
# Sets MEMSTATUS_GTEST_MAIN (the target to link) and MEMSTATUS_GTEST_SHARED
# (true when that GoogleTest is a DLL or shared library).
find_package(GTest CONFIG QUIET)
if(GTest_FOUND AND TARGET GTest::gtest_main)
  set(MEMSTATUS_GTEST_MAIN GTest::gtest_main)
  get_target_property(_memstatus_gtest_type GTest::gtest TYPE)
  if(_memstatus_gtest_type STREQUAL "SHARED_LIBRARY")
    set(MEMSTATUS_GTEST_SHARED TRUE)
  else()
    set(MEMSTATUS_GTEST_SHARED FALSE)
  endif()
  message(STATUS "GoogleTest: package ${GTest_DIR} (${_memstatus_gtest_type})")
else()
  set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built when no installed GoogleTest package is found")
  if(NOT EXISTS "${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR
      "GoogleTest not found: no GTest package (GTestConfig.cmake) and no sources in "
      "GOOGLETEST_SOURCE_DIR=${GOOGLETEST_SOURCE_DIR}. Install one (Debian: googletest; "
      "MSYS2: the gtest package of your environment), or configure with "
      "-DMEMSTATUS_WINDOWS_TESTS=OFF to build the program alone.")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
  set(MEMSTATUS_GTEST_MAIN gtest_main)
  set(MEMSTATUS_GTEST_SHARED FALSE)
  message(STATUS "GoogleTest: sources in ${GOOGLETEST_SOURCE_DIR}")
endif()
