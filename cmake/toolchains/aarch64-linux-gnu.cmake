# 64-bit ARM Linux through Debian's aarch64-linux-gnu-g++, run under qemu-aarch64:
#   cmake -B build/aarch64-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(TELVANE_TRIPLE aarch64-linux-gnu)
set(TELVANE_PROCESSOR aarch64)
set(TELVANE_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
