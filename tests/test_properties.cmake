# Read by CTest (not by CMake) once the GoogleTest cases of the Windows test
# exes are listed: gives every case its group, its desktop lock, its fixtures
# and its time limit, by its name. The names are the contract:
#   ...Desktop1023x768...  needs a 1023x768 desktop: under Wine a fixture
#                          resizes Wine's virtual desktop around these
#                          cases; on Windows they run on the real screen.
#   ...I686...             the shipped 32-bit exe itself, whose paths come in
#                          MEMSTATUS_I686_EXE and MEMSTATUS_I686_TEST_EXE.
#                          Under Wine it runs in the prefix with the 32-bit
#                          side, on that side's own X server and desktop.
#   anything else          the 1024x768 desktop under Wine; the real screen
#                          on Windows.
# Every case that shows windows holds the lock of the desktop it uses, so no
# two of them ever overlap there. (The in-process cases create windows too.)
# Variables from memstatus_test_settings.cmake (written by tests/tests.cmake).

foreach(tree IN LISTS MEMSTATUS_OTHER_TREES)
  if(tree)
    if(EXISTS "${tree}/CTestTestfile.cmake")
      subdirs("${tree}")
    else()
      # Named in the configuration but not built: say so as a failure.
      get_filename_component(_name "${tree}" NAME)
      add_test("${_name}.NOT_BUILT" "${_name}.NOT_BUILT")
    endif()
  endif()
endforeach()

# Time limits, in seconds: a last resort against a hang (the harness's own
# waits are bounded far below), so far above a case's time on a busy machine.
# Measured on 2 cores at a load of 13-16: the soak case took 472-598 s, an
# i686 case up to 536 s (a 32-bit start under emulation alone takes a minute
# on a quiet machine).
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
set(_i686_fixture)
if(MEMSTATUS_I686_DIR AND EXISTS "${MEMSTATUS_I686_DIR}/CMakeCache.txt")
  add_test(i686.build "${MEMSTATUS_CMAKE}" --build "${MEMSTATUS_I686_DIR}" --target memstatus memstatus_test)
  set_tests_properties(i686.build PROPERTIES
    FIXTURES_SETUP i686_build LABELS build TIMEOUT 900)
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

# The desktop settings that the cases' guards change (the face colour, the
# work area) are put back by a cleanup fixture after the last case of the
# side they run on, also when a case was killed before its guard could
# (tests/windows/face_colour.h): a case of the in-process exe that restores
# what the guards noted.
set(_restore_case "inprocess.DesktopSettings.PutBackWhatAKilledCaseChanged")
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
  if(test STREQUAL _restore_case)
    set_tests_properties("${test}" PROPERTIES FIXTURES_CLEANUP desktop_settings LABELS ${_label}
      RESOURCE_LOCK desktop TIMEOUT 120 ${_private} ${_env})
    if(_win64_fixtures)
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${_win64_fixtures}")
    endif()
  elseif(test MATCHES "I686")
    set(_vars "MEMSTATUS_I686_EXE=${MEMSTATUS_I686_EXE}" "MEMSTATUS_I686_TEST_EXE=${MEMSTATUS_I686_TEST_EXE}")
    if(MEMSTATUS_UNDER_WINE)
      list(APPEND _vars MEMSTATUS_WINE_SIDE=wow64 MEMSTATUS_TEST_DESKTOP=private)
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "wine_wow64;${_i686_fixture}" RESOURCE_LOCK desktop.wow64)
    else()
      # On Windows the 32-bit pass shares the one desktop.
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "desktop_settings;${_i686_fixture}" RESOURCE_LOCK desktop)
    endif()
    set_tests_properties("${test}" PROPERTIES LABELS i686 TIMEOUT ${_i686_timeout} ENVIRONMENT "${_vars}" ${_env})
  elseif(test MATCHES "Desktop1023x768")
    set(_fixtures ${_win64_fixtures} desktop_settings)
    if(MEMSTATUS_UNDER_WINE)
      list(APPEND _fixtures desktop1023)
    endif()
    set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${_fixtures}" LABELS desktop1023
      RESOURCE_LOCK desktop TIMEOUT ${_timeout} ${_private} ${_env})
  else()
    set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${_win64_fixtures};desktop_settings" LABELS ${_label}
      RESOURCE_LOCK desktop TIMEOUT ${_timeout} ${_private} ${_env})
    list(APPEND _desktop1024_cases "${test}")
  endif()
endforeach()

# The same system cases under the other systems: each system's cases on its
# own side, desktop and lock.
foreach(system IN LISTS MEMSTATUS_SYSTEMS)
  foreach(test IN LISTS memstatus_${system}_TESTS memstatus_${system}_inprocess_TESTS)
    set_tests_properties("${test}" PROPERTIES
      LABELS "systems;${system}" FIXTURES_REQUIRED wine_${system} RESOURCE_LOCK desktop.${system}
      ENVIRONMENT "MEMSTATUS_WINE_SIDE=${system};MEMSTATUS_TEST_DESKTOP=private" TIMEOUT ${_timeout})
  endforeach()
endforeach()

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
