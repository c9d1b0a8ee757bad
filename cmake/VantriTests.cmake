# Test and benchmark programs. Tests are GoogleTest programs, one per
# subsystem, run by ctest under Wine (the emulator set by scripts/build.sh):
# the x86_64 build's under the 64-bit Wine, and in the i686 build, under the
# emulated 32-bit Wine, the window-free programs of VANTRI_WIN32_TESTS only,
# whose tests carry the label "win32" there (scripts/test.sh runs those; the
# 64-bit run covers the rest, windows included).
if(CMAKE_CROSSCOMPILING_EMULATOR)
    enable_testing()
endif()
set(VANTRI_WIN32_TESTS foundation_tests engine_tests engine_transfer_tests docformat_tests smiley_tests
    decision_units_tests)
set(VANTRI_WIN32_BUILD OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(VANTRI_WIN32_BUILD ON)
endif()

# vantri_test_labels(<target> <out>): the labels of target's tests, or
# nothing when the build does not run them.
function(vantri_test_labels target out)
    set(labels)
    if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT VANTRI_WIN32_BUILD)
        set(labels ${target})
    elseif(CMAKE_CROSSCOMPILING_EMULATOR AND target IN_LIST VANTRI_WIN32_TESTS)
        set(labels ${target} win32)
    endif()
    set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# vantri_add_suite_tests(<target> [ONE_PROCESS_PER_CASE] [OWN_SESSION] [WORKING_DIRECTORY <dir>]
#                        [PROPERTIES <test property> <value> ...])
# Gives the GoogleTest program <target> one ctest test per suite, named
# "<target>.<Suite>" and labelled <target>, each running the suite's cases in
# one process (see VantriSuiteTests.cmake, which ctest reads when it starts).
# ONE_PROCESS_PER_CASE: one test per case ("<target>.<Suite>.<Case>") for a
# program whose cases need a fresh process each. OWN_SESSION: each test runs
# in an X server and Wine prefix of its own (scripts/wine-session.sh), for
# programs that move the pointer, read the screen, look at every top-level
# window or register COM servers; they then run beside the others instead of
# alone. PROPERTIES are set on every test.
function(vantri_add_suite_tests target)
    cmake_parse_arguments(S "ONE_PROCESS_PER_CASE;OWN_SESSION" "WORKING_DIRECTORY" "PROPERTIES" ${ARGN})
    vantri_test_labels(${target} labels)
    if(NOT labels)
        return()
    endif()
    if(NOT S_WORKING_DIRECTORY)
        set(S_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(run_emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    if(S_OWN_SESSION)
        list(APPEND run_emulator --own-session)
    endif()
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(_vt_program [==[${target}]==])
set(_vt_labels [==[${labels}]==])
set(_vt_exe [==[$<TARGET_FILE:${target}>]==])
set(_vt_emulator [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(_vt_run_emulator [==[${run_emulator}]==])
set(_vt_workdir [==[${S_WORKING_DIRECTORY}]==])
set(_vt_list [==[${CMAKE_CURRENT_BINARY_DIR}/${target}.suites]==])
set(_vt_props [==[${S_PROPERTIES}]==])
set(_vt_per_case ${S_ONE_PROCESS_PER_CASE})
set(_vt_self [==[${include_file}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/VantriSuiteTests.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# vantri_add_test_program(<name> SOURCES <files...> [LIBS <targets...>] [OWN_SESSION]
#                         [PROPERTIES <test property> <value> ...])
# PROPERTIES are set on every test of the program, e.g. FIXTURES_REQUIRED of a
# test server and the ENVIRONMENT that tells the program where to find it.
# OWN_SESSION: see vantri_add_suite_tests. Every test program links
# vt_test_support (tests/support: waits, screen copies).
function(vantri_add_test_program name)
    cmake_parse_arguments(T "OWN_SESSION" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} vt_test_support GTest::gtest GTest::gtest_main GTest::gmock)
    vantri_test_precompile(${name} ${T_LIBS})
    vantri_test_labels(${name} labels)
    if(labels)
        set(own_session)
        if(T_OWN_SESSION)
            set(own_session OWN_SESSION)
        endif()
        vantri_add_suite_tests(${name} ${own_session} PROPERTIES ${T_PROPERTIES})
    endif()
endfunction()

# vantri_add_western_run(<target> FILTER <gtest filter> [OWN_SESSION]
#                        [PROPERTIES <test property> <value> ...])
# Runs the cases of <target> that FILTER selects once more, as test
# "<target>.cp1252", under Wine's Western code page (LC_ALL=en_US.UTF-8 gives
# code page 1252, as on a Western Windows): the engine's text is GBK whatever
# the system's code page, and these cases show that it stays so. OWN_SESSION
# and PROPERTIES as for vantri_add_test_program.
function(vantri_add_western_run target)
    cmake_parse_arguments(W "OWN_SESSION" "FILTER" "PROPERTIES" ${ARGN})
    vantri_test_labels(${target} labels)
    if(NOT labels)
        return()
    endif()
    set(run_emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    if(W_OWN_SESSION)
        list(APPEND run_emulator --own-session)
    endif()
    add_test(NAME ${target}.cp1252 COMMAND ${run_emulator} $<TARGET_FILE:${target}> --gtest_filter=${W_FILTER}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target}.cp1252 PROPERTIES LABELS "${labels};cp1252" ${W_PROPERTIES})
    set_property(TEST ${target}.cp1252 APPEND PROPERTY ENVIRONMENT VANTRI_WINE_LOCALE=en_US.UTF-8)
endfunction()

# vantri_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>]): a program
# that prints one figure a line as "name: value unit"; never run by ctest. It
# links vt_test_support, as the tests' support sources it shares need it.
function(vantri_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} vt_test_support)
endfunction()
