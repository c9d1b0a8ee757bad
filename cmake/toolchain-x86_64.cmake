# The x86_64 Windows target.
set(VANTRI_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
