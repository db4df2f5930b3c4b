# Cross-compiles Venbrook for 64-bit Windows with Debian's mingw-w64 (posix
# threads) against the prefixes scripts/windows-toolchain.sh makes. Programs
# the build runs (the assets tool) and the tests run under Wine, through
# cmake/wine-run.sh. scripts/windows.sh passes this file; by hand:
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VENBROOK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VENBROOK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VENBROOK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VENBROOK_MINGW_TRIPLET}-windres)

# The prefixes, overridable as in scripts/windows-toolchain.sh.
if(DEFINED ENV{VENBROOK_QT_MINGW_PREFIX})
    set(VENBROOK_QT_MINGW_PREFIX $ENV{VENBROOK_QT_MINGW_PREFIX})
elseif(NOT VENBROOK_QT_MINGW_PREFIX)
    set(VENBROOK_QT_MINGW_PREFIX /opt/qt6-mingw)
endif()
if(DEFINED ENV{VENBROOK_WIN64_PREFIX})
    set(VENBROOK_WIN64_PREFIX $ENV{VENBROOK_WIN64_PREFIX})
elseif(NOT VENBROOK_WIN64_PREFIX)
    set(VENBROOK_WIN64_PREFIX /opt/win64)
endif()

# A missing or partial prefix is one line saying so, not a wall of errors from
# every find_package that follows. (The toolchain file is read more than once;
# the check is cheap.)
foreach(needed
        ${VENBROOK_QT_MINGW_PREFIX}/lib/cmake/Qt6/Qt6Config.cmake
        ${VENBROOK_QT_MINGW_PREFIX}/plugins/platforms/qwindows.dll
        ${VENBROOK_WIN64_PREFIX}/lib/cmake/SDL2_mixer/SDL2_mixerConfig.cmake
        ${VENBROOK_WIN64_PREFIX}/include/libxml2/libxml/HTMLparser.h
        ${VENBROOK_WIN64_PREFIX}/include/png.h)
    if(NOT EXISTS ${needed})
        message(FATAL_ERROR "The Windows toolchain is missing or partial (no ${needed}): "
            "run scripts/windows-toolchain.sh")
    endif()
endforeach()

# Headers, libraries and CMake packages from the Windows side only (mingw's
# own folder holds zlib); programs from the host.
set(CMAKE_FIND_ROOT_PATH
    /usr/${VENBROOK_MINGW_TRIPLET} ${VENBROOK_QT_MINGW_PREFIX} ${VENBROOK_WIN64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# moc, rcc and uic are the host's (Debian's Qt 6.4.2), whose CMake packages
# Debian keeps in the multiarch folder.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config must not hand the host's Linux libraries to a Windows link.
set(ENV{PKG_CONFIG_LIBDIR} ${VENBROOK_WIN64_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
