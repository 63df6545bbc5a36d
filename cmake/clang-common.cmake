# clang and lld in place of GCC for the mingw-w64 targets, with the GCC 12 (posix threads) runtime
# and its C++ library, which clang does not find by itself. The including file sets
# MORVEL_MINGW_TRIPLET first.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${MORVEL_MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${MORVEL_MINGW_TRIPLET})
set(gcc_runtime /usr/lib/gcc/${MORVEL_MINGW_TRIPLET}/12-posix)
# Thread-local variables as GCC made the runtime's (std::call_once's among them): emulated.
set(CMAKE_CXX_FLAGS_INIT
    "-femulated-tls -isystem ${gcc_runtime}/include/c++ -isystem ${gcc_runtime}/include/c++/${MORVEL_MINGW_TRIPLET}")
# GCC's own crtbegin.o (-B), which registers the 32-bit runtime's DWARF unwind tables: without it
# every throw ends the program. The runtime's thread-local storage needs winpthread; lld takes
# libraries in any order.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -B${gcc_runtime} -L${gcc_runtime} -lpthread")
endforeach()
