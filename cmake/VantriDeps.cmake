# Third-party libraries built by scripts/build-deps.sh into a cache outside the
# checkout; VANTRI_DEPS_PREFIX points at the folder for this target.
if(NOT VANTRI_DEPS_PREFIX)
    message(FATAL_ERROR "VANTRI_DEPS_PREFIX is not set: build through scripts/build.sh")
endif()

function(vantri_import_dep name lib)
    add_library(dep::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(dep::${name} PROPERTIES
        IMPORTED_LOCATION ${lib}
        INTERFACE_INCLUDE_DIRECTORIES ${VANTRI_DEPS_PREFIX}/include)
endfunction()

vantri_import_dep(sqlite3 ${VANTRI_DEPS_PREFIX}/lib/libsqlite3.a)
vantri_import_dep(tinyxml ${VANTRI_DEPS_PREFIX}/lib/libtinyxml.a)
set_property(TARGET dep::tinyxml PROPERTY INTERFACE_COMPILE_DEFINITIONS TIXML_USE_STL)
vantri_import_dep(jsoncpp ${VANTRI_DEPS_PREFIX}/lib/libjsoncpp.a)
vantri_import_dep(iconv ${VANTRI_DEPS_PREFIX}/lib/libiconv.a)
set_property(TARGET dep::iconv PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBICONV_STATIC)

# zlib comes from Debian's libz-mingw-w64-dev, linked statically.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
add_library(dep::zlib INTERFACE IMPORTED GLOBAL)
target_link_libraries(dep::zlib INTERFACE ZLIB::ZLIB)

set(GTest_DIR ${VANTRI_DEPS_PREFIX}/lib/cmake/GTest)
find_package(GTest REQUIRED CONFIG)
