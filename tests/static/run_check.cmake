# Runs one static check with the tool it needs, found when the check runs,
# not when CMake configured the tree: a tool installed after the tree was
# configured (scripts/run.sh configures the i686 tree before scripts/test.sh
# installs Python's pefile) is found all the same, and a tool that is still
# missing fails the check with what to install. Registered by
# tests/tests.cmake:
#
#   cmake -DCHECK=<name> -DNEEDS=<tool> -P run_check.cmake -- ARGS...
#
# NEEDS is one of
#   pefile   a Python 3 with the pefile module: ARGS go to it
#   python3  any Python 3: ARGS go to it
#   bash     bash: ARGS go to it
# MEMSTATUS_PYTHON in the environment names a Python to try first.
cmake_minimum_required(VERSION 3.16)

set(_args)
set(_take FALSE)
math(EXPR _last "${CMAKE_ARGC} - 1")
foreach(i RANGE 0 ${_last})
  if(_take)
    list(APPEND _args "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(_take TRUE)
  endif()
endforeach()

set(_debian_python "Debian: sudo apt-get install python3 (or bash scripts/setup.sh)")
set(_msys2_python "MSYS2: pacman -S mingw-w64-x86_64-python, with its mingw64\\bin on PATH")
set(_debian_pefile "Debian: sudo apt-get install python3-pefile (or bash scripts/setup.sh)")
set(_msys2_pefile "MSYS2: pacman -S mingw-w64-x86_64-python-pefile, with its mingw64\\bin on PATH")

# Every Python on offer, the one named in MEMSTATUS_PYTHON and Debian's own
# first (the first python3 on PATH may be another installation).
set(_pythons)
if(DEFINED ENV{MEMSTATUS_PYTHON} AND NOT "$ENV{MEMSTATUS_PYTHON}" STREQUAL "")
  list(APPEND _pythons "$ENV{MEMSTATUS_PYTHON}")
endif()
if(EXISTS /usr/bin/python3)
  list(APPEND _pythons /usr/bin/python3)
endif()
foreach(name python3 python)
  find_program(_found_${name} ${name} NO_CACHE)
  if(_found_${name})
    list(APPEND _pythons "${_found_${name}}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _pythons)

# A Python that runs, and (for pefile) has the module.
function(first_python module out)
  foreach(python IN LISTS _pythons)
    if(module)
      set(code "import sys, ${module}; sys.exit(sys.version_info[0] != 3)")
    else()
      set(code "import sys; sys.exit(sys.version_info[0] != 3)")
    endif()
    execute_process(COMMAND "${python}" -c "${code}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(${out} "${python}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

if(NEEDS STREQUAL "pefile")
  first_python(pefile _tool)
  if(NOT _tool)
    if(_pythons)
      string(REPLACE ";" ", " _seen "${_pythons}")
      set(_why "no Python 3 here has the pefile module (tried ${_seen})")
    else()
      set(_why "no Python 3 found (python3 or python on PATH)")
    endif()
    message(FATAL_ERROR "${CHECK}: cannot run: ${_why}. Install Python's pefile module: "
      "${_debian_pefile}; ${_msys2_pefile}. "
      "Or name a Python that has it in the environment variable MEMSTATUS_PYTHON.")
  endif()
elseif(NEEDS STREQUAL "python3")
  first_python("" _tool)
  if(NOT _tool)
    message(FATAL_ERROR "${CHECK}: cannot run: no Python 3 found (python3 or python on PATH). "
      "Install it: ${_debian_python}; ${_msys2_python}.")
  endif()
elseif(NEEDS STREQUAL "bash")
  find_program(_tool bash NO_CACHE)
  if(NOT _tool)
    message(FATAL_ERROR "${CHECK}: cannot run: bash not found on PATH. Install it (Debian: sudo apt-get install bash).")
  endif()
else()
  message(FATAL_ERROR "run_check.cmake: NEEDS must be pefile, python3 or bash, not '${NEEDS}'")
endif()

execute_process(COMMAND "${_tool}" ${_args} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${CHECK}: failed (${_tool}: exit code ${_rc})")
endif()
