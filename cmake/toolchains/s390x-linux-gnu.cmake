# s390x Linux, big-endian, through Debian's s390x-linux-gnu-g++, run under qemu-s390x:
#   cmake -B build/s390x-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake
set(TELVANE_TRIPLE s390x-linux-gnu)
set(TELVANE_PROCESSOR s390x)
set(TELVANE_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
