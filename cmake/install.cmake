# What `cmake --install` lays down: the shared library with its version links, the public headers, a CMake
# package that find_package(Tessaro) reads, and a pkg-config file. The tests' objects and modules stay out.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSARO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessaro CACHE STRING
    "Where the CMake package is installed, under the prefix")

target_include_directories(tessaro PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS tessaro EXPORT TessaroTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
# The C interface (tessaro.h, ivs.h) and the component interfaces with the framework they stand on.
install(DIRECTORY include/tessaro include/hestra DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT Development FILES_MATCHING PATTERN "*.h")

install(EXPORT TessaroTargets NAMESPACE Tessaro:: DESTINATION ${TESSARO_INSTALL_CMAKEDIR}
        COMPONENT Development)
configure_package_config_file(cmake/TessaroConfig.cmake.in ${PROJECT_BINARY_DIR}/TessaroConfig.cmake
                              INSTALL_DESTINATION ${TESSARO_INSTALL_CMAKEDIR})
# Releases of one major version keep the interfaces and the record layouts.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TessaroConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TessaroConfig.cmake ${PROJECT_BINARY_DIR}/TessaroConfigVersion.cmake
        DESTINATION ${TESSARO_INSTALL_CMAKEDIR} COMPONENT Development)

# The pkg-config file finds the prefix from its own place, so that an installed tree may be moved.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(TESSARO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
    file(RELATIVE_PATH TESSARO_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
    string(REGEX REPLACE "/$" "" TESSARO_PC_PREFIX "\${pcfiledir}/${TESSARO_PC_PREFIX}")
endif()
configure_file(cmake/tessaro.pc.in ${PROJECT_BINARY_DIR}/tessaro.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tessaro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT Development)
