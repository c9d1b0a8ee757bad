# Test and benchmark programs. Tests are GoogleTest programs, one per
# subsystem, run by ctest under Wine (the emulator set by scripts/build.sh for
# the x86_64 build); the i686 build only compiles them.
include(GoogleTest)

if(CMAKE_CROSSCOMPILING_EMULATOR)
    enable_testing()
endif()

# vantri_add_test_program(<name> SOURCES <files...> [LIBS <targets...>]
#                         [PROPERTIES <test property> <value> ...])
# PROPERTIES are set on every test of the program, e.g. FIXTURES_REQUIRED of a
# test server and the ENVIRONMENT that tells the program where to find it.
function(vantri_add_test_program name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 120
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES TIMEOUT 300 LABELS ${name} ${T_PROPERTIES})
    endif()
endfunction()

# vantri_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>]): a program
# that prints one figure a line as "name: value unit"; never run by ctest.
function(vantri_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS})
endfunction()
