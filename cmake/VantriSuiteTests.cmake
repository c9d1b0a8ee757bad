# Read by ctest (through a test program's TEST_INCLUDE_FILES entry, see
# vantri_add_suite_tests in VantriTests.cmake): defines one ctest test per
# GoogleTest suite of the program, "<program>.<Suite>", which runs all the
# suite's cases in one process with --gtest_filter. A process start under
# Wine costs seconds; one per suite instead of one per case keeps the run
# short, and gtest's own "[  FAILED  ]" lines name a failing case in the
# output that ctest --output-on-failure prints.
#
# The including file sets:
#   _vt_program   name of the program
#   _vt_labels    its tests' labels (the program's name first)
#   _vt_exe       the program file
#   _vt_emulator  the command that runs it (a list, may be empty)
#   _vt_run_emulator  the command that runs its tests (the emulator, with
#                 --own-session for a program whose tests need a session
#                 of their own)
#   _vt_workdir   the folder the tests run in
#   _vt_list      the file that keeps the suites listed last time
#   _vt_props     further test properties (a list of name value pairs)
#   _vt_per_case  true: one test per case instead ("<program>.<Suite>.<Case>"),
#                 for programs whose cases each need a fresh process
#   _vt_self      the including file
#
# The suites are listed by running the program with --gtest_list_tests once
# after each build (the list file is kept until the program changes). When the
# program cannot list them, one test runs the whole program, so that its
# failure shows in the results.

# Seconds a suite may take: a base for the process plus a share for each case.
set(_vt_timeout_base 300)
set(_vt_timeout_per_case 30)

if(NOT EXISTS "${_vt_list}" OR "${_vt_exe}" IS_NEWER_THAN "${_vt_list}" OR "${_vt_self}" IS_NEWER_THAN "${_vt_list}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${_vt_list}")
    execute_process(
        COMMAND ${_vt_emulator} "${_vt_exe}" --gtest_list_tests
        WORKING_DIRECTORY "${_vt_workdir}"
        TIMEOUT 120
        RESULT_VARIABLE _vt_rc
        OUTPUT_VARIABLE _vt_out
        ERROR_VARIABLE _vt_err)
    set(_vt_suites "")
    if(_vt_rc EQUAL 0)
        # Suite lines start in column 0 and end in '.' (a typed suite adds
        # "  # TypeParam = ..."); case lines are indented by two spaces.
        string(REPLACE ";" "\\;" _vt_out "${_vt_out}")
        string(REPLACE "\r" "" _vt_out "${_vt_out}")
        string(REPLACE "\n" ";" _vt_lines "${_vt_out}")
        set(_vt_suite "")
        set(_vt_count 0)
        foreach(_vt_line IN LISTS _vt_lines)
            if(_vt_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
                if(_vt_count GREATER 0 AND NOT _vt_per_case)
                    string(APPEND _vt_suites "${_vt_suite} ${_vt_count}\n")
                endif()
                set(_vt_suite "${CMAKE_MATCH_1}")
                set(_vt_count 0)
            elseif(_vt_line MATCHES "^  ([^ ]+)")
                set(_vt_case "${CMAKE_MATCH_1}")
                if(NOT _vt_case MATCHES "^DISABLED_" AND NOT _vt_suite MATCHES "^DISABLED_")
                    math(EXPR _vt_count "${_vt_count} + 1")
                    if(_vt_per_case)
                        string(APPEND _vt_suites "${_vt_suite}.${_vt_case} 1\n")
                    endif()
                endif()
            endif()
        endforeach()
        if(_vt_count GREATER 0 AND NOT _vt_per_case)
            string(APPEND _vt_suites "${_vt_suite} ${_vt_count}\n")
        endif()
        file(WRITE "${_vt_list}" "${_vt_suites}")
    else()
        message(WARNING "${_vt_program}: listing its tests failed (${_vt_rc}): ${_vt_err}")
        file(REMOVE "${_vt_list}")
    endif()
endif()

# scripts/ctest.sh lists the programs side by side before ctest starts
# (cmake -D_vt_list_only=ON -P <including file>): nothing to define then.
if(_vt_list_only)
    return()
endif()

if(EXISTS "${_vt_list}")
    file(STRINGS "${_vt_list}" _vt_entries)
    foreach(_vt_entry IN LISTS _vt_entries)
        if(NOT _vt_entry MATCHES "^([^ ]+) ([0-9]+)$")
            continue()
        endif()
        set(_vt_name "${CMAKE_MATCH_1}")
        set(_vt_count ${CMAKE_MATCH_2})
        math(EXPR _vt_timeout "${_vt_timeout_base} + ${_vt_timeout_per_case} * ${_vt_count}")
        if(_vt_per_case)
            set(_vt_filter "${_vt_name}")
        else()
            set(_vt_filter "${_vt_name}.*")
        endif()
        # COST: with no times of an earlier run, ctest starts the larger
        # suites first. A filter that matches nothing (a list older than the
        # program) fails rather than passing with no case run.
        add_test("${_vt_program}.${_vt_name}" ${_vt_run_emulator} "${_vt_exe}" "--gtest_filter=${_vt_filter}")
        set_tests_properties("${_vt_program}.${_vt_name}" PROPERTIES
            WORKING_DIRECTORY "${_vt_workdir}" LABELS "${_vt_labels}" TIMEOUT ${_vt_timeout} COST ${_vt_count}
            FAIL_REGULAR_EXPRESSION "Running 0 tests from" ${_vt_props})
    endforeach()
else()
    add_test("${_vt_program}" ${_vt_run_emulator} "${_vt_exe}")
    set_tests_properties("${_vt_program}" PROPERTIES
        WORKING_DIRECTORY "${_vt_workdir}" LABELS "${_vt_labels}" TIMEOUT 3600 ${_vt_props})
endif()
