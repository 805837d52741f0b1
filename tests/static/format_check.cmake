# Fails when a .cpp or .h file under app/, memory/ or tests/ is not laid out
# as .clang-format says, names each such file and prints the command that
# formats them.
#
#   cmake [-DSOURCE_DIR=<tree>] [-DCLANG_FORMAT=<program>] -P format_check.cmake
#
# Formatters lay the same code out differently from one version to the next,
# so the check uses exactly one: clang-format 14, Debian 12's clang-format-14.
# Any other version, or none, prints a line starting "SKIPPED:" with the
# reason, which CTest's SKIP_REGULAR_EXPRESSION reports as Skipped: a check
# that passed with another version would prove nothing about the tree.
# Written in CMake so that it runs wherever the tests run, Windows included.
cmake_minimum_required(VERSION 3.16)

set(_wanted_major 14)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
endif()

if(NOT CLANG_FORMAT)
  # NO_CACHE is not there before CMake 3.21; in script mode there is no cache
  # to write anyway.
  find_program(CLANG_FORMAT NAMES clang-format-${_wanted_major} clang-format)
endif()
if(NOT CLANG_FORMAT)
  message("SKIPPED: clang-format ${_wanted_major} not found (Debian 12: sudo apt-get install clang-format-${_wanted_major})")
  return()
endif()

execute_process(COMMAND "${CLANG_FORMAT}" --version
  OUTPUT_VARIABLE _version_text ERROR_VARIABLE _version_text RESULT_VARIABLE _rc)
string(STRIP "${_version_text}" _version_text)
if(NOT _rc EQUAL 0 OR NOT _version_text MATCHES "clang-format version ([0-9]+)\\.")
  message("SKIPPED: ${CLANG_FORMAT} does not say its version (\"${_version_text}\"); the check needs clang-format ${_wanted_major}")
  return()
endif()
if(NOT CMAKE_MATCH_1 EQUAL _wanted_major)
  message("SKIPPED: ${CLANG_FORMAT} is version ${CMAKE_MATCH_1} (\"${_version_text}\"); the layout is checked with clang-format ${_wanted_major} only, whose output the tree follows (Debian 12: sudo apt-get install clang-format-${_wanted_major})")
  return()
endif()

# Relative paths, sorted, so that the messages and the fix command read the
# same on every host and name the files as git does.
file(GLOB_RECURSE _files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/app/*.h"
  "${SOURCE_DIR}/memory/*.cpp" "${SOURCE_DIR}/memory/*.h"
  "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h")
list(SORT _files)
list(LENGTH _files _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "format check: no .cpp or .h file under ${SOURCE_DIR}/app, memory or tests")
endif()

# --dry-run --Werror: one diagnostic "FILE:LINE:COL: error: code should be
# clang-formatted [-Wclang-format-violations]" per place that would change,
# and a non-zero exit when there is any. All files in one run: a process
# start is dear on Windows, and 100 relative paths stay far below its
# command-line limit.
execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run --Werror ${_files}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _out RESULT_VARIABLE _rc)
string(REGEX MATCHALL "[^\n]*\\[-Wclang-format-violations\\]" _places "${_out}")
if(NOT _rc EQUAL 0 AND NOT _places)
  message(FATAL_ERROR "format check: ${CLANG_FORMAT} failed (exit ${_rc}):\n${_out}")
endif()
set(_unformatted)
foreach(_file IN LISTS _files)
  set(_n 0)
  foreach(_place IN LISTS _places)
    string(FIND "${_place}" "${_file}:" _at)
    if(_at EQUAL 0)
      math(EXPR _n "${_n} + 1")
    endif()
  endforeach()
  if(_n EQUAL 1)
    message("not formatted: ${_file} (1 place)")
  elseif(_n GREATER 1)
    message("not formatted: ${_file} (${_n} places)")
  endif()
  if(_n GREATER 0)
    list(APPEND _unformatted "${_file}")
  endif()
endforeach()
if(_places AND NOT _unformatted)
  message(FATAL_ERROR "format check: ${CLANG_FORMAT} reported places in no file it was given:\n${_out}")
endif()

if(_unformatted)
  list(LENGTH _unformatted _bad)
  string(REPLACE ";" " " _list "${_unformatted}")
  message("${_bad} of ${_count} files are not formatted as .clang-format says (${_version_text}).")
  message("To format them, run this in ${SOURCE_DIR}:")
  message("  \"${CLANG_FORMAT}\" -i --style=file ${_list}")
  message(FATAL_ERROR "format check failed")
endif()
message("format check: ${_count} files formatted as .clang-format says (${_version_text})")
