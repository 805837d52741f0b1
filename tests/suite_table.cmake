# Reads the table of the Windows suites (tests/windows/suites.txt) and the
# systems (tests/wine/systems.txt), for CMake (tests/tests.cmake) and for
# CTest (tests/test_properties.cmake) alike: plain script commands only.
#
# memstatus_read_suite_table(TABLE SYSTEMS_FILE) sets
#   MEMSTATUS_SYSTEMS          the systems that cases run under, in the
#                              list's order (not the pictures-only ones)
#   MEMSTATUS_SUITE_ROWS       the rows' numbers, in the table's order
#   MEMSTATUS_SUITE_ROW_<n>_CASES|_EXE|_REGEX|_TOUCHES|_SYSTEMS|_NEEDS
#                              each row's fields: the pattern, the exe's
#                              prefix, the pattern as a regular expression,
#                              the touches-* labels, the systems with the
#                              groups spelt out, the need (empty for none)
# and stops with an error that names the row or the system at the first
# fault: a malformed row, a word it does not know, a system that no row
# names (it would start and stop a side that runs nothing).

# CTest reads this with no policies set; the macro and function below keep
# the ones in force where they are defined. (Pushed and popped here, so
# that the file that includes it keeps its own.)
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # IN_LIST

macro(memstatus_read_suite_table _table _systems_file)
  # The systems and their groups.
  set(MEMSTATUS_SYSTEMS)
  set(_st_all_systems)
  set(_st_groups)
  file(STRINGS "${_systems_file}" _st_lines REGEX "^(system[ \t]|[ \t]+(group|pictures-only)([ \t]|$))")
  set(_st_system)
  foreach(_st_line IN LISTS _st_lines)
    if(_st_line MATCHES "^system[ \t]+([A-Za-z0-9_]+)")
      set(_st_system ${CMAKE_MATCH_1})
      list(APPEND MEMSTATUS_SYSTEMS ${_st_system})
      list(APPEND _st_all_systems ${_st_system})
    elseif(_st_line MATCHES "^[ \t]+pictures-only")
      list(REMOVE_ITEM MEMSTATUS_SYSTEMS ${_st_system})
    elseif(_st_line MATCHES "^[ \t]+group[ \t]+([A-Za-z0-9_]+)")
      list(APPEND _st_groups ${CMAKE_MATCH_1})
      list(APPEND _st_group_${CMAKE_MATCH_1} ${_st_system})
    endif()
  endforeach()
  foreach(_st_group IN LISTS _st_groups)
    if(_st_group IN_LIST _st_all_systems)
      message(FATAL_ERROR "${_systems_file}: the group '${_st_group}' has the name of a system")
    endif()
  endforeach()

  # The rows.
  set(MEMSTATUS_SUITE_ROWS)
  set(_st_named_systems)
  file(STRINGS "${_table}" _st_lines REGEX "^[^# \t]")
  set(_st_row 0)
  foreach(_st_line IN LISTS _st_lines)
    string(REGEX REPLACE "[ \t]+" ";" _st_fields "${_st_line}")
    list(LENGTH _st_fields _st_count)
    if(NOT _st_count EQUAL 5)
      message(FATAL_ERROR "${_table}: the row '${_st_line}' has ${_st_count} fields, not five "
                          "(CASES EXE TOUCHES SYSTEMS NEEDS, - for none)")
    endif()
    list(GET _st_fields 0 _st_cases)
    list(GET _st_fields 1 _st_exe)
    list(GET _st_fields 2 _st_touches_field)
    list(GET _st_fields 3 _st_systems_field)
    list(GET _st_fields 4 _st_needs)
    set(_st_where "${_table}: the row of ${_st_cases}")
    if(NOT _st_cases MATCHES "^[A-Za-z0-9_./*?:]+$")
      message(FATAL_ERROR "${_st_where}: a pattern has letters, digits, _ . / * ? and : only")
    endif()
    if(NOT _st_exe MATCHES "^(inprocess|system)$")
      message(FATAL_ERROR "${_st_where}: EXE is inprocess or system, not '${_st_exe}'")
    endif()
    # GoogleTest's filter as a regular expression: . is itself, * any
    # characters, ? one, : an alternative.
    string(REPLACE "." "\\." _st_regex "${_st_cases}")
    string(REPLACE "*" ".*" _st_regex "${_st_regex}")
    string(REPLACE "?" "." _st_regex "${_st_regex}")
    string(REPLACE ":" "|" _st_regex "${_st_regex}")
    set(_st_regex "^(${_st_regex})$")
    # The labels in one order, whatever the row's.
    set(_st_touches)
    if(NOT _st_touches_field STREQUAL "-")
      string(REPLACE "," ";" _st_words "${_st_touches_field}")
      foreach(_st_word IN LISTS _st_words)
        if(NOT _st_word MATCHES "^(input|settings|foreground)$")
          message(FATAL_ERROR "${_st_where}: TOUCHES are input, settings and foreground, not '${_st_word}'")
        endif()
      endforeach()
      foreach(_st_word input settings foreground)
        if(_st_word IN_LIST _st_words)
          list(APPEND _st_touches touches-${_st_word})
        endif()
      endforeach()
    endif()
    if(_st_exe STREQUAL "system" AND NOT "touches-foreground" IN_LIST _st_touches)
      message(FATAL_ERROR "${_st_where}: a system case starts the program, whose window takes the foreground: "
                          "TOUCHES has foreground")
    endif()
    set(_st_systems)
    if(NOT _st_systems_field STREQUAL "-")
      string(REPLACE "," ";" _st_words "${_st_systems_field}")
      foreach(_st_word IN LISTS _st_words)
        if(_st_word IN_LIST _st_groups)
          list(APPEND _st_systems ${_st_group_${_st_word}})
        elseif(_st_word IN_LIST MEMSTATUS_SYSTEMS)
          list(APPEND _st_systems ${_st_word})
        else()
          message(FATAL_ERROR "${_st_where}: '${_st_word}' is neither a system nor a group of ${_systems_file} "
                              "(one that cases run under, not pictures-only)")
        endif()
      endforeach()
      list(REMOVE_DUPLICATES _st_systems)
      list(APPEND _st_named_systems ${_st_systems})
    endif()
    if(_st_needs STREQUAL "-")
      set(_st_needs)
    elseif(NOT _st_needs MATCHES "^(i686|desktop1023|own-desktop|putback)$")
      message(FATAL_ERROR "${_st_where}: NEEDS is i686, desktop1023, own-desktop, putback or -, not '${_st_needs}'")
    endif()
    if(_st_needs AND _st_systems)
      message(FATAL_ERROR "${_st_where}: cases that need ${_st_needs} run on the default system only (SYSTEMS -)")
    endif()
    set(MEMSTATUS_SUITE_ROW_${_st_row}_CASES "${_st_cases}")
    set(MEMSTATUS_SUITE_ROW_${_st_row}_EXE "${_st_exe}")
    set(MEMSTATUS_SUITE_ROW_${_st_row}_REGEX "${_st_regex}")
    set(MEMSTATUS_SUITE_ROW_${_st_row}_TOUCHES "${_st_touches}")
    set(MEMSTATUS_SUITE_ROW_${_st_row}_SYSTEMS "${_st_systems}")
    set(MEMSTATUS_SUITE_ROW_${_st_row}_NEEDS "${_st_needs}")
    list(APPEND MEMSTATUS_SUITE_ROWS ${_st_row})
    math(EXPR _st_row "${_st_row} + 1")
  endforeach()

  foreach(_st_system IN LISTS MEMSTATUS_SYSTEMS)
    if(NOT _st_system IN_LIST _st_named_systems)
      message(FATAL_ERROR "${_systems_file}: no row of ${_table} runs a case under the system '${_st_system}': "
                          "name it (or its group) in a row's SYSTEMS, or make it pictures-only")
    endif()
  endforeach()
endmacro()

# memstatus_suite_row(EXE CASE OUT): the number of the first row of EXE
# (inprocess or system) that matches CASE (Suite.Case, without the exe's
# prefix and the instantiation), or empty when none does.
function(memstatus_suite_row exe case out)
  foreach(row IN LISTS MEMSTATUS_SUITE_ROWS)
    if(MEMSTATUS_SUITE_ROW_${row}_EXE STREQUAL exe AND case MATCHES "${MEMSTATUS_SUITE_ROW_${row}_REGEX}")
      set(${out} ${row} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

cmake_policy(POP)
