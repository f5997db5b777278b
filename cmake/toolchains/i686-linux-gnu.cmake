# 32-bit x86 Linux through Debian's i686-linux-gnu-g++. An x86-64 kernel
# runs the programs itself, with the 32-bit C and C++ libraries installed
# (libc6-i386, lib32stdc++6):
#   cmake -B build/i686-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(TELVANE_TRIPLE i686-linux-gnu)
set(TELVANE_PROCESSOR i686)
set(TELVANE_QEMU "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
