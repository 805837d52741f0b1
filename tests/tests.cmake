# Every test of the project, registered with CTest (included at the end of
# the top-level CMakeLists.txt, in each of the three trees).
#
# Groups (ctest -L <label>):
#   native       unit tests of the portable code (native Linux tree)
#   static       checks of the shipped 32-bit exe without running it (i686 tree)
#   inprocess    the Win32 glue tested inside the test process
#   system       the program started and driven from outside
#   desktop1023  the system tests that need a 1023x768 desktop
#   i686         the shipped 32-bit exe itself
#   wine         (Linux only) the fixtures that start and stop Wine
#   systems      (Linux only) system cases again under other systems: each
#                also has the system's own label, its name in
#                tests/wine/systems.txt (dpi120, cp1252, ...)
#   touches-input, touches-settings, touches-foreground
#                what a Windows case does to the desktop it runs on
#                (tests/test_properties.cmake); a run that leaves a
#                developer's desktop alone excludes them: -LE '^touches-'
#
# Each GoogleTest case is a CTest test of its own, listed by running the test
# exe with --gtest_list_tests after each build (gtest_discover_tests), so
# CTest's counts are the cases' counts. The Windows tests' other properties
# (group, desktop lock, fixtures, time limit, the systems they run under)
# follow from their rows in the table of the suites, tests/windows/suites.txt,
# in tests/test_properties.cmake, which CTest reads after each listing.
#
# Why one case per process, under Wine too: with the fixture's wineserver and
# Wine's services already up, a Wine process start costs about 0.75 s here
# (measured when the in-process suite had 12 cases: 10.9 s in 12 processes,
# 2.0 s in one process, on 2 busy cores), against the several seconds that a system case
# spends on the programs it starts anyway. So a case that hangs or crashes
# costs its own result only, each case has its own time limit, CTest's counts
# are the cases' counts, and `ctest -R` can pick out one case.
include(GoogleTest)
enable_testing()

# Where each case gets its name from: the exe, then GoogleTest's own name.
set(MEMSTATUS_TEST_DISCOVERY_TIMEOUT 600)  # the first listing may make the Wine prefix

if(NOT WIN32)
  gtest_discover_tests(memstatus_native_tests
    TEST_PREFIX "native."
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT ${MEMSTATUS_TEST_DISCOVERY_TIMEOUT}
    PROPERTIES LABELS native TIMEOUT 60)
  return()
endif()

# ---------------------------------------------------------------------------
# Static checks of the shipped exe, in the tree that builds it (32-bit).
# Every one of them is registered on every host, whatever is installed:
#   - a check that needs a tool finds it when it runs
#     (tests/static/run_check.cmake), so a tool installed after the tree was
#     configured counts, and a missing one fails the check with what to
#     install; the check never disappears from the list;
#   - a check that needs a Unix host reports Skipped, with the reason, on
#     Windows.

# memstatus_unix_only_test(NAME WHAT-RUNS-IT COMMAND...): the test NAME runs
# COMMAND on a Unix host; on a Windows host it reports Skipped, with the
# reason and what runs it instead, so that it never vanishes from the list.
function(memstatus_unix_only_test name instead)
  if(CMAKE_HOST_UNIX)
    add_test(NAME ${name} COMMAND ${ARGN})
  else()
    add_test(NAME ${name} COMMAND "${CMAKE_COMMAND}" -E echo "SKIPPED: needs a Unix host: ${instead}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIPPED:")
  endif()
endfunction()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)

  # Header, flags, resources, imports (none newer than XP, no
  # GlobalMemoryStatus) and size of the exe: Python with pefile, on Linux
  # and on Windows (MSYS2's mingw-w64-x86_64-python-pefile).
  add_test(NAME static.pe_check
    COMMAND "${CMAKE_COMMAND}" -DCHECK=static.pe_check -DNEEDS=pefile
            -P "${CMAKE_SOURCE_DIR}/tests/static/run_check.cmake" --
            "${CMAKE_SOURCE_DIR}/tests/static/pe_check.py" $<TARGET_FILE:memstatus>)
  # FIXTURES_REQUIRED i686_build: run from the x86-64 tree's ctest, only once
  # its fixture i686.build (tests/test_properties.cmake) has brought this
  # tree's exes up to date, never while it writes them. (Run from this
  # tree's own ctest, there is no such fixture and nothing waits.)
  set_tests_properties(static.pe_check PROPERTIES LABELS static TIMEOUT 120 FIXTURES_REQUIRED i686_build)

  # The release zip packed from this tree's exe and checked: entries, bytes,
  # text encodings, checksums, and a second release made from a copy of the
  # sources in another folder (through scripts/release.sh, so Linux only).
  # That second release is a second clean build of the exe, which it keeps
  # for the reproducible-build check below: one build serves both.
  set(_second_exe "${CMAKE_BINARY_DIR}/release/second-build/memstatus.exe")
  memstatus_unix_only_test(static.release
    "the release is made and checked by scripts/release.sh (bash scripts/test.sh on Debian)"
    "${CMAKE_COMMAND}" -DCHECK=static.release -DNEEDS=python3
    -P "${CMAKE_SOURCE_DIR}/tests/static/run_check.cmake" --
    "${CMAKE_SOURCE_DIR}/tests/release/release_check.py" --pack --second-release --keep-second-exe "${_second_exe}"
    --root "${CMAKE_SOURCE_DIR}" --dist "${CMAKE_BINARY_DIR}/release" --exe $<TARGET_FILE:memstatus>)
  set_tests_properties(static.release PROPERTIES LABELS "static;release" TIMEOUT 900 FIXTURES_REQUIRED i686_build
    FIXTURES_SETUP second_build)

  # The second clean build, from another folder, gives the same bytes: the
  # release check's second build compared with this tree's exe.
  find_program(MEMSTATUS_BASH bash NO_CACHE)
  if(NOT MEMSTATUS_BASH)
    set(MEMSTATUS_BASH bash)
  endif()
  memstatus_unix_only_test(static.reproducible_build
    "the second clean build is tests/static/repro_check.sh with a toolchain file (bash scripts/test.sh on Debian)"
    "${MEMSTATUS_BASH}" "${CMAKE_SOURCE_DIR}/tests/static/repro_check.sh"
    $<TARGET_FILE:memstatus> "${CMAKE_TOOLCHAIN_FILE}" "${CMAKE_COMMAND}" "${_second_exe}")
  set_tests_properties(static.reproducible_build PROPERTIES LABELS static TIMEOUT 900
    FIXTURES_REQUIRED "i686_build;second_build")

  # The layout of the C++ in app/, memory/ and tests/, as .clang-format says,
  # with clang-format 14 only (tests/static/format_check.cmake says why);
  # without that version it reports Skipped, saying so. It reads the sources
  # only, so it waits for no build.
  add_test(NAME static.format_check
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}"
            -P "${CMAKE_SOURCE_DIR}/tests/static/format_check.cmake")
  set_tests_properties(static.format_check PROPERTIES LABELS static TIMEOUT 300
    SKIP_REGULAR_EXPRESSION "^SKIPPED:")
endif()

if(NOT MEMSTATUS_WINDOWS_TESTS)
  return()
endif()

# ---------------------------------------------------------------------------
# The Windows tests of this tree's exes, and the other trees' tests.
#
# The 32-bit pass runs the shipped exe of the i686 tree, which the x86-64
# tree's test exe starts: MEMSTATUS_I686_DIR is that tree (the presets set
# it). The native tree's tests (MEMSTATUS_NATIVE_DIR, Linux) and the i686
# tree's static checks are read into this tree's test list, so that one
# `ctest` here runs everything.
set(MEMSTATUS_I686_DIR "" CACHE PATH "Build tree of the shipped 32-bit exe, for the tests of that exe")
set(MEMSTATUS_NATIVE_DIR "" CACHE PATH "Native build tree whose unit tests this tree's ctest runs too")
if(NOT MEMSTATUS_I686_DIR)
  message(STATUS "MEMSTATUS_I686_DIR is not set: the tests of the shipped 32-bit exe will fail (they need its build tree)")
endif()

if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  set(MEMSTATUS_UNDER_WINE TRUE)
else()
  set(MEMSTATUS_UNDER_WINE FALSE)
endif()

gtest_discover_tests(memstatus_win_tests
  TEST_PREFIX "inprocess."
  NO_PRETTY_VALUES
  DISCOVERY_TIMEOUT ${MEMSTATUS_TEST_DISCOVERY_TIMEOUT})
gtest_discover_tests(memstatus_system_tests
  TEST_PREFIX "system."
  NO_PRETTY_VALUES
  DISCOVERY_TIMEOUT ${MEMSTATUS_TEST_DISCOVERY_TIMEOUT})
# The unit tests of the portable code, built in this tree too: on Windows
# they run here (no Linux tree there); under Wine the native tree runs them
# natively, and this tree builds them with MinGW's compiler only when asked
# for by name (CMakeLists.txt).
if(NOT MEMSTATUS_UNDER_WINE)
  gtest_discover_tests(memstatus_native_tests
    TEST_PREFIX "native."
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT ${MEMSTATUS_TEST_DISCOVERY_TIMEOUT}
    PROPERTIES LABELS native TIMEOUT 60)
endif()

# The table of the Windows suites (tests/windows/suites.txt): which exe
# holds each suite, what it touches, the systems it runs under and what it
# needs. Read here for its faults that need no listing (a malformed row, an
# unknown system) and for the systems that get a Wine side; CTest reads it
# again for each case (tests/test_properties.cmake).
#
# The systems: under Wine the cases whose outcome a system can change
# (layout, texts, pixels, centring, keys, colours) run again under the
# systems of tests/wine/systems.txt that their rows name, each on a Wine side
# of its own (the list says what each changes). Each exe is listed once,
# above; CTest registers each case under each of its systems from that one
# listing. A case that cannot hold on a system skips itself with the reason,
# and CTest reports it skipped. On Windows the system is the desktop's own,
# so there is no matrix there.
set(MEMSTATUS_SUITES_FILE "${CMAKE_SOURCE_DIR}/tests/windows/suites.txt")
set(MEMSTATUS_SYSTEMS_FILE "${CMAKE_SOURCE_DIR}/tests/wine/systems.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${MEMSTATUS_SUITES_FILE}" "${MEMSTATUS_SYSTEMS_FILE}")
include("${CMAKE_SOURCE_DIR}/tests/suite_table.cmake")
memstatus_read_suite_table("${MEMSTATUS_SUITES_FILE}" "${MEMSTATUS_SYSTEMS_FILE}")
if(NOT MEMSTATUS_UNDER_WINE)
  set(MEMSTATUS_SYSTEMS)
endif()

if(MEMSTATUS_UNDER_WINE)
  # The fixtures. Each side (see tests/wine/wine.sh) is a Wine prefix with its
  # own X server: `win64` (64-bit only, made in seconds) runs the x86-64
  # twin's tests, `wow64` (with the 32-bit side, built under emulation in
  # half a minute) runs the shipped 32-bit exe. Setting up the wow64 side
  # overlaps the twin's tests. A cleanup test runs after the last test of its
  # fixture, whether the tests passed, failed or timed out.
  set(_wine "${CMAKE_SOURCE_DIR}/tests/wine/wine.sh" "${MEMSTATUS_WINE_DIR}")
  # Each system is a side of its own too, and so is `long`, the default
  # system's second desktop for the long cases (tests/windows/suites.txt,
  # own-desktop).
  foreach(side win64 wow64 long ${MEMSTATUS_SYSTEMS})
    if(side STREQUAL "win64")
      set(lock desktop)
    else()
      set(lock desktop.${side})
    endif()
    add_test(NAME wine.${side}.start COMMAND ${_wine} start ${side})
    add_test(NAME wine.${side}.stop COMMAND ${_wine} stop ${side})
    set_tests_properties(wine.${side}.start PROPERTIES FIXTURES_SETUP wine_${side})
    set_tests_properties(wine.${side}.stop PROPERTIES FIXTURES_CLEANUP wine_${side})
    set_tests_properties(wine.${side}.start wine.${side}.stop PROPERTIES
      LABELS wine RESOURCE_LOCK ${lock} TIMEOUT 1200)
  endforeach()
  # The 1023x768 desktop is a fixture too; tests/test_properties.cmake
  # registers it, once it knows the cases that must run before it.
endif()

# Paths the 32-bit pass hands to the test exe. Under Wine they stay Unix
# paths here; tests/wine/wine.sh turns them into Z:\ paths.
set(_i686_exe "")
set(_i686_test_exe "")
if(MEMSTATUS_I686_DIR)
  set(_i686_exe "${MEMSTATUS_I686_DIR}/memstatus.exe")
  set(_i686_test_exe "${MEMSTATUS_I686_DIR}/memstatus_test.exe")
  if(NOT MEMSTATUS_UNDER_WINE)
    file(TO_NATIVE_PATH "${_i686_exe}" _i686_exe)
    file(TO_NATIVE_PATH "${_i686_test_exe}" _i686_test_exe)
  endif()
endif()

# A GoogleTest DLL (MSYS2) and its C++ runtime are found through PATH.
set(_gtest_dll_dir "")
if(MEMSTATUS_GTEST_SHARED AND NOT MEMSTATUS_UNDER_WINE)
  get_target_property(_gtest_dll GTest::gtest LOCATION)
  get_filename_component(_gtest_dll_dir "${_gtest_dll}" DIRECTORY)
  file(TO_NATIVE_PATH "${_gtest_dll_dir}" _gtest_dll_dir)
endif()

# Written when CMake generates the build (file(GENERATE)), so that the test
# exes' paths are their targets' own.
set(_settings "${CMAKE_CURRENT_BINARY_DIR}/memstatus_test_settings.cmake")
set(_emulator "")
if(MEMSTATUS_UNDER_WINE)
  set(_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
endif()
string(CONCAT _settings_text
  "# Written by CMake (tests/tests.cmake): read by CTest.\n"
  "set(MEMSTATUS_UNDER_WINE ${MEMSTATUS_UNDER_WINE})\n"
  "set(MEMSTATUS_SOURCE_DIR [==[${CMAKE_SOURCE_DIR}]==])\n"
  "set(MEMSTATUS_SUITES_FILE [==[${MEMSTATUS_SUITES_FILE}]==])\n"
  "set(MEMSTATUS_SYSTEMS_FILE [==[${MEMSTATUS_SYSTEMS_FILE}]==])\n"
  "set(MEMSTATUS_EMULATOR [==[${_emulator}]==])\n"
  "set(MEMSTATUS_TEST_EXE_inprocess [==[$<TARGET_FILE:memstatus_win_tests>]==])\n"
  "set(MEMSTATUS_TEST_EXE_system [==[$<TARGET_FILE:memstatus_system_tests>]==])\n"
  "set(MEMSTATUS_TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
  "set(MEMSTATUS_WINE [==[${CMAKE_SOURCE_DIR}/tests/wine/wine.sh]==] [==[${MEMSTATUS_WINE_DIR}]==])\n"
  "set(MEMSTATUS_I686_EXE [==[${_i686_exe}]==])\n"
  "set(MEMSTATUS_I686_TEST_EXE [==[${_i686_test_exe}]==])\n"
  "set(MEMSTATUS_GTEST_DLL_DIR [==[${_gtest_dll_dir}]==])\n"
  "set(MEMSTATUS_OTHER_TREES [==[${MEMSTATUS_NATIVE_DIR};${MEMSTATUS_I686_DIR}]==])\n"
  "set(MEMSTATUS_I686_DIR [==[${MEMSTATUS_I686_DIR}]==])\n"
  "set(MEMSTATUS_CMAKE [==[${CMAKE_COMMAND}]==])\n"
  "include([==[${CMAKE_SOURCE_DIR}/tests/test_properties.cmake]==])\n")
file(GENERATE OUTPUT "${_settings}" CONTENT "${_settings_text}")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_settings}")
