# The tests of a Windows build run under Wine's own loader (LOADER: wine for 32-bit programs, wine64 for
# 64-bit ones), in a prefix of the build's own, unless another runner is given. Mono and Gecko are not wanted.
macro(tessaro_run_under_wine loader)
    find_program(TESSARO_WINE NAMES ${loader} PATHS /usr/lib/wine /usr/lib64/wine /usr/lib32/wine
                 NO_CMAKE_FIND_ROOT_PATH)
    if(TESSARO_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
        set(TESSARO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The Wine prefix in which the tests run")
        set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${TESSARO_WINEPREFIX} WINEDEBUG=-all
            WINEDLLOVERRIDES=mscoree,mshtml= ${TESSARO_WINE})
        # Without a preloader, Wine claims the fixed addresses of Windows only after the program is mapped,
        # and now and then a randomly placed mapping stands in the way. A fixed layout leaves them free.
        find_program(TESSARO_SETARCH setarch NO_CMAKE_FIND_ROOT_PATH)
        if(TESSARO_SETARCH)
            list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR ${TESSARO_SETARCH} -R)
        endif()
    endif()
endmacro()
