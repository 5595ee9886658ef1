# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread and
# the C++20 coroutines the terminal uses). VARKO_WINDOWS_PREFIX is where the Windows Qt and the
# other libraries were installed (scripts/windows-build makes it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT VARKO_WINDOWS_PREFIX AND DEFINED ENV{VARKO_WINDOWS_PREFIX})
  set(VARKO_WINDOWS_PREFIX $ENV{VARKO_WINDOWS_PREFIX})
endif()
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARKO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
if(VARKO_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${VARKO_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${VARKO_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, rcc, uic) run on this machine: Debian's own, of the same Qt version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
