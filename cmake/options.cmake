# Compiler settings for every target of the project.

set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Programs and libraries side by side: that is where Windows, and the library itself, look for a module.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

add_compile_definitions(_FILE_OFFSET_BITS=64)

add_library(tessaro_warnings INTERFACE)
if(MSVC)
    # The sources are UTF-8, whatever the code page of the machine.
    add_compile_options(/utf-8)
    target_compile_options(tessaro_warnings INTERFACE /W4 $<$<BOOL:${TESSARO_WERROR}>:/WX>)
else()
    # Log lines name a source file by its place in the project.
    add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
    target_compile_options(tessaro_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers
        $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>
        $<$<BOOL:${TESSARO_WERROR}>:-Werror>)
endif()

if(TESSARO_SANITIZERS)
    add_compile_options(-fsanitize=${TESSARO_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${TESSARO_SANITIZERS})
endif()
