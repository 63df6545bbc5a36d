# Cross-compiles for 64-bit Windows with clang and lld, on the mingw-w64 runtime.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORVEL_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-common.cmake)
