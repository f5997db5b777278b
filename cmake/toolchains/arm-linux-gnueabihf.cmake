# 32-bit ARM Linux (armhf), through Debian's arm-linux-gnueabihf-g++, run under qemu-arm:
#   cmake -B build/arm-linux-gnueabihf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(TELVANE_TRIPLE arm-linux-gnueabihf)
set(TELVANE_PROCESSOR armv7)
set(TELVANE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
