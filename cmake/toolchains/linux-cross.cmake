# Shared by the per-architecture toolchain files: Debian's cross compiler
# for TELVANE_TRIPLE, its target libraries under /usr/<triple>, and
# qemu-user to run what is built. A toolchain file sets TELVANE_TRIPLE,
# TELVANE_PROCESSOR and TELVANE_QEMU (empty where the host runs the
# target's programs), then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TELVANE_PROCESSOR})

set(CMAKE_C_COMPILER ${TELVANE_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TELVANE_TRIPLE}-g++)

# Libraries and packages come from the target's tree (and from the prefixes
# a build adds, such as a cross-built GoogleTest); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TELVANE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's dynamic loader and libraries are found under -L. Without
# TELVANE_QEMU the host runs what is built itself.
if(TELVANE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TELVANE_QEMU} -L /usr/${TELVANE_TRIPLE})
endif()
