# Cross-builds for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the tests run under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(MCAREA_CROSS_TRIPLE aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${MCAREA_CROSS_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${MCAREA_CROSS_TRIPLE}-gcc REQUIRED)
find_program(MCAREA_QEMU NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MCAREA_QEMU})

# The cross C library lives in /usr/aarch64-linux-gnu; other libraries built for the target
# (zlib1g-dev:arm64) in the multiarch folders /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE ${MCAREA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${MCAREA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables linked statically, zlib and the C and C++ libraries in: they need nothing on the
# target, and qemu-user (Debian's 7.2) hangs in the first pthread_create of a dynamically linked
# aarch64 program run with -L, where a static one starts its threads.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
