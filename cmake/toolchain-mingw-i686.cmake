# Cross-builds the 32-bit Windows executables with Debian's mingw-w64 (i686, posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MCAREA_MINGW_PREFIX i686-w64-mingw32)
# The posix variant: its runtime has std::thread (the win32 variant's does not in GCC 12).
find_program(CMAKE_CXX_COMPILER NAMES ${MCAREA_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${MCAREA_MINGW_PREFIX}-gcc-posix ${MCAREA_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${MCAREA_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${MCAREA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables carry their C, C++ and thread runtimes inside, so they import only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
