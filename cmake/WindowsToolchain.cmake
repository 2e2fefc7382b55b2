# Cross-build for Windows x64 with Debian's mingw-w64 (posix threads):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/WindowsToolchain.cmake -DLIRRA_JUCE_SOURCE_DIR=<unpacked JUCE> ...
# scripts/build-windows.sh does this, with the JUCE source unpacked into the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LIRRA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LIRRA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LIRRA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LIRRA_MINGW_PREFIX}-windres)

# Libraries, headers and packages come from the Windows side only; programs run on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LIRRA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# MinGW's own runtime (libgcc, libstdc++, winpthreads) linked in, so the bundle, the app
# and the tests need only the system's DLLs; Release binaries stripped.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
    set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
endforeach()
