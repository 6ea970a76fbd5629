# 64-bit Windows with MinGW-w64 (POSIX threads), run by Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's run-time libraries go into every module, so that none needs a DLL of its own beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# The tests run under Wine's own loader, in a prefix of the build's own, unless another runner is given.
# Mono and Gecko are not wanted.
find_program(TESSARO_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(TESSARO_WINE64 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(TESSARO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The Wine prefix in which the tests run")
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${TESSARO_WINEPREFIX} WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml= ${TESSARO_WINE64})
    # Without a preloader, Wine claims the fixed addresses of Windows only after the program is mapped, and
    # now and then a randomly placed mapping stands in the way. A fixed layout leaves them free.
    find_program(TESSARO_SETARCH setarch NO_CMAKE_FIND_ROOT_PATH)
    if(TESSARO_SETARCH)
        list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR ${TESSARO_SETARCH} -R)
    endif()
endif()
