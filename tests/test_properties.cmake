# Read by CTest (not by CMake) once the GoogleTest cases of the Windows test
# exes are listed: gives every case its group, its desktop lock, its fixtures
# and its time limit from its row of the table of the suites
# (tests/windows/suites.txt), and under Wine registers each case again under
# each system its row names. Before any case runs, it stops CTest when a
# suite has no row or a row matches no case.
# Every case that shows windows holds the lock of the desktop it uses, so no
# two of them ever overlap there. (The in-process cases create windows too.)
# Variables from memstatus_test_settings.cmake (written by tests/tests.cmake).

# IN_LIST, in a file that CTest reads with no policies set (popped at the
# end, so that the file that includes it keeps its own).
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)
include("${MEMSTATUS_SOURCE_DIR}/tests/suite_table.cmake")
memstatus_read_suite_table("${MEMSTATUS_SUITES_FILE}" "${MEMSTATUS_SYSTEMS_FILE}")

foreach(tree IN LISTS MEMSTATUS_OTHER_TREES)
  if(tree)
    if(EXISTS "${tree}/CTestTestfile.cmake")
      subdirs("${tree}")
    else()
      # Named in the configuration but not configured (an IDE that opened
      # this tree alone): a failing test that says which preset makes it,
      # where the tests that need it would otherwise fail one by one with
      # "Could not find executable". The build presets are named after
      # their configure presets; the Linux trees' are linux-<tree>.
      get_filename_component(_name "${tree}" NAME)
      set(_preset "${_name}")
      if(NOT _preset MATCHES "^windows-")
        set(_preset "linux-${_name}")
      endif()
      add_test("${_name}.NOT_BUILT" "${MEMSTATUS_CMAKE}" -E echo
        "NOT BUILT: ${tree} is not configured, and this tree's tests of it (the 32-bit exe's cases,"
        "the static checks such as static.pe_check) come from there. Configure and build it first:"
        "cmake --preset ${_preset} && cmake --build --preset ${_preset} (in Visual Studio or VS Code:"
        "select the configure preset ${_preset}, build it, then come back to this one).")
      set_tests_properties("${_name}.NOT_BUILT" PROPERTIES FAIL_REGULAR_EXPRESSION "^NOT BUILT:")
    endif()
  endif()
endforeach()

# Time limits, in seconds: a last resort against a hang (the harness's own
# waits are bounded far below), so far above a case's time on a busy machine.
# Measured on 2 cores at a load of 13-16: the soak case took 472-598 s, an
# i686 case up to 536 s while each 32-bit start still cost a minute of
# emulation (seconds now: tests/wine/wine.sh says why).
set(_timeout 1800)
set(_i686_timeout 1800)

set(_env)
if(MEMSTATUS_GTEST_DLL_DIR)
  list(APPEND _env ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${MEMSTATUS_GTEST_DLL_DIR}")
endif()

# The i686 tree's exes brought up to date before the first case that runs
# them: a fixture, so that a tree left behind after a change to the sources
# (the x86-64 tree rebuilt, the i686 tree not) is never what the 32-bit pass
# tests. Where both trees were just built (scripts/test.sh) it finds nothing
# to do. That tree's static checks require it too (tests/tests.cmake), so
# none of them reads an exe while it is written.
#
# That build runs with the 32-bit compiler's own folder first on PATH. On
# Windows CTest's PATH is the x86-64 tree's, MSYS2's mingw64\bin first:
# there the 32-bit compiler's helpers (cc1plus, as, ld, make) would load the
# 64-bit DLLs of the same names (libgmp, zlib, libwinpthread) and fail with
# 0xc000007b. The folder is that of the compiler the i686 tree found when it
# was configured (CMake records its full path under CMakeFiles/<version>/,
# whether a toolchain file or a preset named it).
set(_i686_fixture)
if(MEMSTATUS_I686_DIR AND EXISTS "${MEMSTATUS_I686_DIR}/CMakeCache.txt")
  add_test(i686.build "${MEMSTATUS_CMAKE}" --build "${MEMSTATUS_I686_DIR}" --target memstatus memstatus_test)
  set_tests_properties(i686.build PROPERTIES
    FIXTURES_SETUP i686_build LABELS build TIMEOUT 900)
  set(_i686_compiler)
  file(GLOB _i686_compiler_files "${MEMSTATUS_I686_DIR}/CMakeFiles/*/CMakeCXXCompiler.cmake")
  foreach(_file IN LISTS _i686_compiler_files)
    file(STRINGS "${_file}" _line REGEX "^set\\(CMAKE_CXX_COMPILER \"")
    if(_line MATCHES "^set\\(CMAKE_CXX_COMPILER \"([^\"]+)\"")
      set(_i686_compiler "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(_i686_compiler)
    get_filename_component(_i686_bin "${_i686_compiler}" DIRECTORY)
    cmake_path(NATIVE_PATH _i686_bin _i686_bin)
    set_tests_properties(i686.build PROPERTIES ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${_i686_bin}")
  endif()
  set(_i686_fixture i686_build)
endif()

# The unit tests of the portable code, when this tree runs them (Windows).
if(_env)
  foreach(test IN LISTS memstatus_native_tests_TESTS)
    set_tests_properties("${test}" PROPERTIES ${_env})
  endforeach()
endif()

# Under Wine every side is a desktop of its own, made for the tests: the
# cases may send there the keys that on the user's own Windows desktop reach
# the shell (tests/windows/window_probe.h, OnPrivateDesktop).
set(_private)
if(MEMSTATUS_UNDER_WINE)
  set(_private ENVIRONMENT MEMSTATUS_TEST_DESKTOP=private)
endif()


# Each listed case's row: the first of its exe's rows that matches its name
# without the exe's prefix and without a parameterised suite's instantiation
# (Keys/). Every fault of the table is named at once, and none of the cases
# runs: a suite without a row would run with facts nobody declared, and a
# row that matches nothing (a case renamed) would quietly drop its cases
# from the systems it names.
set(_listing_inprocess memstatus_win_tests)
set(_listing_system memstatus_system_tests)
set(_table_faults)
set(_used_rows)
foreach(exe inprocess system)
  set(_listing "${_listing_${exe}}_TESTS")
  foreach(test IN LISTS ${_listing})
    string(REGEX REPLACE "^${exe}\\.([A-Za-z0-9_]+/)?" "" case "${test}")
    memstatus_suite_row(${exe} "${case}" row)
    if(row STREQUAL "")
      string(REGEX REPLACE "\\..*" "" suite "${case}")
      list(APPEND _table_faults "the suite ${suite} of ${_listing_${exe}} (${exe}.${suite}.*) has no row")
    else()
      set(_row_of_${test} ${row})
      list(APPEND _used_rows ${row})
    endif()
  endforeach()
  # A row is checked against its exe's listing only where there is one: an
  # exe not built yet lists nothing, and says so as a test of its own.
  if(${_listing})
    foreach(row IN LISTS MEMSTATUS_SUITE_ROWS)
      if(MEMSTATUS_SUITE_ROW_${row}_EXE STREQUAL exe AND NOT row IN_LIST _used_rows)
        list(APPEND _table_faults
          "the row ${MEMSTATUS_SUITE_ROW_${row}_CASES} (${exe}) matches no case of ${_listing_${exe}} (renamed or removed?)")
      endif()
    endforeach()
  endif()
endforeach()
if(_table_faults)
  list(REMOVE_DUPLICATES _table_faults)
  list(JOIN _table_faults "\n  " _table_faults)
  cmake_policy(POP)
  message(FATAL_ERROR "${MEMSTATUS_SUITES_FILE} does not fit the cases the test exes list; no case runs until it does:\n"
                      "  ${_table_faults}\n"
                      "A new suite is one row there (its first lines say how).")
endif()

# The desktop settings that the cases' guards change (the face colour, the
# work area) are put back by a cleanup fixture after the last case of the
# side they run on, also when a case was killed before its guard could
# (tests/windows/face_colour.h): the case whose row needs putback, which
# restores what the guards noted.
set(_win64_fixtures)
if(MEMSTATUS_UNDER_WINE)
  set(_win64_fixtures wine_win64)
endif()

set(_desktop1024_cases)
foreach(test IN LISTS memstatus_win_tests_TESTS memstatus_system_tests_TESTS)
  if(test MATCHES "^inprocess\\.")
    set(_label inprocess)
  else()
    set(_label system)
  endif()
  set(row ${_row_of_${test}})
  set(_touches ${MEMSTATUS_SUITE_ROW_${row}_TOUCHES})
  set(_needs "${MEMSTATUS_SUITE_ROW_${row}_NEEDS}")
  list(APPEND _label ${_touches})
  # The desktop settings' cleanup is for the cases that may change them;
  # one that touches nothing does not bring it along.
  set(_settings_fixture desktop_settings)
  if(NOT _touches)
    set(_settings_fixture)
  endif()
  if(_needs STREQUAL "putback")
    set_tests_properties("${test}" PROPERTIES FIXTURES_CLEANUP desktop_settings LABELS "${_label}"
      RESOURCE_LOCK desktop TIMEOUT 120 ${_private} ${_env})
    if(_win64_fixtures)
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${_win64_fixtures}")
    endif()
  elseif(_needs STREQUAL "i686")
    set(_vars "MEMSTATUS_I686_EXE=${MEMSTATUS_I686_EXE}" "MEMSTATUS_I686_TEST_EXE=${MEMSTATUS_I686_TEST_EXE}")
    if(MEMSTATUS_UNDER_WINE)
      list(APPEND _vars MEMSTATUS_WINE_SIDE=wow64 MEMSTATUS_TEST_DESKTOP=private)
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "wine_wow64;${_i686_fixture}" RESOURCE_LOCK desktop.wow64)
    else()
      # On Windows the 32-bit pass shares the one desktop.
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "desktop_settings;${_i686_fixture}" RESOURCE_LOCK desktop)
    endif()
    set_tests_properties("${test}" PROPERTIES LABELS "i686;${_touches}" TIMEOUT ${_i686_timeout} ENVIRONMENT "${_vars}" ${_env})
  elseif(_needs STREQUAL "own-desktop" AND MEMSTATUS_UNDER_WINE)
    set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED wine_long LABELS "${_label}" RESOURCE_LOCK desktop.long
      TIMEOUT ${_timeout} ENVIRONMENT "MEMSTATUS_WINE_SIDE=long;MEMSTATUS_TEST_DESKTOP=private" ${_env})
  elseif(_needs STREQUAL "desktop1023")
    set(_fixtures ${_win64_fixtures} desktop_settings)
    if(MEMSTATUS_UNDER_WINE)
      list(APPEND _fixtures desktop1023)
    endif()
    set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${_fixtures}" LABELS "desktop1023;${_touches}"
      RESOURCE_LOCK desktop TIMEOUT ${_timeout} ${_private} ${_env})
  else()
    set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${_win64_fixtures};${_settings_fixture}" LABELS "${_label}"
      RESOURCE_LOCK desktop TIMEOUT ${_timeout} ${_private} ${_env})
    list(APPEND _desktop1024_cases "${test}")
  endif()
endforeach()

# Under Wine, the cases again under each system their rows name: each
# system's cases on its own side, desktop and lock. They are registered here
# from the one listing of each exe, with the command the listing gave the
# case (GoogleTest's own: the case by its full name, in the exe's folder).
if(MEMSTATUS_UNDER_WINE)
  foreach(system IN LISTS MEMSTATUS_SYSTEMS)
    foreach(exe inprocess system)
      foreach(test IN LISTS ${_listing_${exe}}_TESTS)
        set(row ${_row_of_${test}})
        if(NOT system IN_LIST MEMSTATUS_SUITE_ROW_${row}_SYSTEMS)
          continue()
        endif()
        string(REGEX REPLACE "^${exe}\\." "" case "${test}")
        add_test("${system}.${test}" ${MEMSTATUS_EMULATOR} "${MEMSTATUS_TEST_EXE_${exe}}" "--gtest_filter=${case}"
          --gtest_also_run_disabled_tests)
        set_tests_properties("${system}.${test}" PROPERTIES
          WORKING_DIRECTORY "${MEMSTATUS_TEST_WORKING_DIR}" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
          LABELS "systems;${system};${MEMSTATUS_SUITE_ROW_${row}_TOUCHES}" FIXTURES_REQUIRED wine_${system}
          RESOURCE_LOCK desktop.${system}
          ENVIRONMENT "MEMSTATUS_WINE_SIDE=${system};MEMSTATUS_TEST_DESKTOP=private" TIMEOUT ${_timeout})
      endforeach()
    endforeach()
  endforeach()
endif()

if(MEMSTATUS_UNDER_WINE)
  # The 1023x768 desktop, as a fixture: set up after every case of the
  # 1024x768 desktop has run, put back after the last case that needs it.
  # (Registered here rather than by CMake, because only here are the cases
  # it waits for known.)
  add_test(wine.win64.desktop1023x768 ${MEMSTATUS_WINE} desktop win64 1023x768)
  add_test(wine.win64.desktop1024x768 ${MEMSTATUS_WINE} desktop win64 1024x768)
  set_tests_properties(wine.win64.desktop1023x768 PROPERTIES
    FIXTURES_SETUP desktop1023 DEPENDS "${_desktop1024_cases}")
  set_tests_properties(wine.win64.desktop1024x768 PROPERTIES FIXTURES_CLEANUP desktop1023)
  set_tests_properties(wine.win64.desktop1023x768 wine.win64.desktop1024x768 PROPERTIES
    LABELS wine RESOURCE_LOCK desktop FIXTURES_REQUIRED wine_win64 TIMEOUT 120)
endif()

cmake_policy(POP)
