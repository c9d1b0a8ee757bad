# vantri_header_check target: every header of the product compiles on its
# own. A source compiled in a batch (the unity build) or behind a
# precompiled header sees what came before it, so a header that forgets an
# include of its own still builds there and breaks the next file that
# includes it first. Here each header is the only content of a source of
# its own (included twice, so that a missing include guard shows too),
# compiled with the usage requirements of its folder's library, file by
# file and without a precompiled header. Not part of a default build
# (bash scripts/build.sh x86_64 vantri_header_check); the compiles are
# cached like any other.

# Folder of product code -> the library whose flags its headers compile with.
set(VT_HEADER_CHECK_FOLDERS foundation engine docformat classlib/com classlib uikit smiley shell conversation launcher)
set(VT_HEADER_CHECK_LIBS vt_foundation vt_engine vt_docformat vt_com vt_classlib vt_uikit vt_smiley vt_shell
    vt_conversation vt_launcher)

function(vantri_add_header_check)
    set(root ${CMAKE_BINARY_DIR}/header_check)
    set(libraries)
    foreach(folder lib IN ZIP_LISTS VT_HEADER_CHECK_FOLDERS VT_HEADER_CHECK_LIBS)
        # The folder's headers and those of its subfolders, without tests,
        # benchmarks, galleries and the subfolders that are libraries of their own.
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        set(sources)
        foreach(header IN LISTS headers)
            if(header MATCHES "/(tests|bench)/" OR header MATCHES "gallery")
                continue()
            endif()
            if(folder STREQUAL "classlib" AND header MATCHES "^classlib/com/")
                continue()
            endif()
            string(REGEX REPLACE "\\.h$" ".cpp" source ${root}/${header})
            file(CONFIGURE OUTPUT ${source}
                 CONTENT "// ${header} on its own (cmake/VantriHeaderCheck.cmake).\n#include \"${header}\"\n#include \"${header}\"\n")
            list(APPEND sources ${source})
        endforeach()
        if(NOT sources)
            continue()
        endif()
        set(check vt_header_check_${lib})
        add_library(${check} OBJECT EXCLUDE_FROM_ALL ${sources})
        target_link_libraries(${check} PRIVATE ${lib})
        set_target_properties(${check} PROPERTIES UNITY_BUILD OFF)
        list(APPEND libraries ${check})
    endforeach()
    add_custom_target(vantri_header_check DEPENDS ${libraries})
endfunction()
