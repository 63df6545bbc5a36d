# Cross-compiles for 32-bit Windows with clang and lld, on the mingw-w64 runtime.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MORVEL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-common.cmake)
