# SPDX-License-Identifier: MIT
# Cross-building for 64-bit Windows with Debian's mingw-w64 (POSIX threads,
# which std::thread and std::mutex need). Used by scripts/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESK_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESK_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESK_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TESK_MINGW_HOST}-windres)
# Libraries and headers come from the cross compiler's own root and the
# folders the build names; programs (the resource tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TESK_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
