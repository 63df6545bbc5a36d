# Cross-compiles for 32-bit Windows with mingw-w64 (posix threads, which GoogleTest needs).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MORVEL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
