# Precompiled headers. A window source includes <windows.h>, the class
# library and the toolkit: about 200,000 lines that the compiler parsed again
# for every source, two thirds of a window source's compile time. Each window
# library parses them once; the test programs share two precompiled sets (one
# with the window headers, one without), built by two host targets.

set(VANTRI_PCH_BASE <windows.h> <string> <vector>)
set(VANTRI_PCH_CLASSLIB ${VANTRI_PCH_BASE} ${PROJECT_SOURCE_DIR}/classlib/classlib.h)
set(VANTRI_PCH_UI ${VANTRI_PCH_CLASSLIB} ${PROJECT_SOURCE_DIR}/uikit/skin_dlg.h ${PROJECT_SOURCE_DIR}/uikit/html_tab.h)

# vantri_precompile(<target> BASE|CLASSLIB|UI): <target>'s sources start with
# that set of headers, precompiled for the target.
function(vantri_precompile target set)
    target_precompile_headers(${target} PRIVATE ${VANTRI_PCH_${set}})
endfunction()

# The hosts whose precompiled headers the test programs reuse: one source
# each, linked (for their include folders and definitions) like the tests.
set(VANTRI_PCH_HOST_SOURCE ${CMAKE_BINARY_DIR}/pch_host.cpp)
file(WRITE ${VANTRI_PCH_HOST_SOURCE} "// The host of a shared precompiled header.\n")
add_library(vt_test_pch_base STATIC ${VANTRI_PCH_HOST_SOURCE})
target_link_libraries(vt_test_pch_base PRIVATE GTest::gtest)
target_precompile_headers(vt_test_pch_base PRIVATE ${VANTRI_PCH_BASE} <gtest/gtest.h>)
add_library(vt_test_pch_ui STATIC ${VANTRI_PCH_HOST_SOURCE})
target_link_libraries(vt_test_pch_ui PRIVATE vt_uikit vt_engine GTest::gtest)
target_precompile_headers(vt_test_pch_ui PRIVATE ${VANTRI_PCH_UI} <gtest/gtest.h>)

# vantri_test_precompile(<target> <libs...>): a test program reuses the window
# set when it links the toolkit or a library above it (and with it the
# engine's definitions that the set was made with), else the base set.
function(vantri_test_precompile target)
    set(host vt_test_pch_base)
    foreach(lib ${ARGN})
        if(lib MATCHES "^vt_(uikit|conversation|shell)$")
            set(host vt_test_pch_ui)
        endif()
    endforeach()
    target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
