# vantri_manifest(<target> <resource id>)
# Gives the shipped program or library <target> its application manifest
# (res/manifest/program.manifest.in with the target's name): resource id 1
# for a program, 2 for a library. The manifest goes into the build folder's
# manifests/ with a one-line resource script that the target compiles.
set(VT_MANIFEST_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../res/manifest/program.manifest.in)
function(vantri_manifest target resource_id)
    set(VT_MANIFEST_NAME ${target})
    set(folder ${CMAKE_BINARY_DIR}/manifests)
    configure_file(${VT_MANIFEST_TEMPLATE} ${folder}/${target}.manifest @ONLY)
    file(CONFIGURE OUTPUT ${folder}/${target}_manifest.rc
         CONTENT "${resource_id} 24 \"${folder}/${target}.manifest\"\n")
    target_sources(${target} PRIVATE ${folder}/${target}_manifest.rc)
    set_source_files_properties(${folder}/${target}_manifest.rc TARGET_DIRECTORY ${target}
        PROPERTIES OBJECT_DEPENDS ${folder}/${target}.manifest)
endfunction()
