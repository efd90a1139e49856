# `cmake --install`: the runtime's static libraries, its public headers
# (include/ravendel/ into <prefix>/include/ravendel, so that a program writes
# #include <ravendel/ravendel.h> there as here), the trace-table generator
# with its CMake function, and the CMake package:
#
#   find_package(Ravendel REQUIRED)
#   target_link_libraries(my_program PRIVATE Ravendel::ravendel)
#
# and the pkg-config file ravendel.pc (in <libdir>/pkgconfig) for other
# build systems.
#
# The internal headers beside the sources under runtime/ are not installed.
# All of it is the install component "ravendel_dev".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ravendel)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/ravendel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT ravendel_dev FILES_MATCHING PATTERN "*.h")

install(TARGETS ravendel rv_dialog rv_dialog_core rv_window rv_fonts rv_images rv_graphics rv_diag rv_platform
        EXPORT RavendelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ravendel_dev)
install(TARGETS rv_trace_gen EXPORT RavendelTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ravendel_dev)
install(EXPORT RavendelTargets NAMESPACE Ravendel:: DESTINATION ${RV_INSTALL_CMAKEDIR}
        COMPONENT ravendel_dev)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/RavendelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/RavendelConfig.cmake INSTALL_DESTINATION ${RV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/RavendelConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/RavendelConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/RavendelConfigVersion.cmake
              ${CMAKE_SOURCE_DIR}/cmake/RavendelTraceTable.cmake
        DESTINATION ${RV_INSTALL_CMAKEDIR} COMPONENT ravendel_dev)

# ravendel.pc finds the prefix from its own place, so the installed tree may
# be moved (or installed with --prefix) as a whole.
file(RELATIVE_PATH RV_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_SOURCE_DIR}/cmake/ravendel.pc.in ${CMAKE_BINARY_DIR}/cmake/ravendel.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/ravendel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT ravendel_dev)
# The C interface (ravendel/ravendel_c.h) and, when a Fortran compiler built
# it, the Fortran module: Ravendel::ravendel_c and, with
# find_package(Ravendel COMPONENTS Fortran), Ravendel::fortran. The module
# files sit in a folder named after the compiler that wrote them.
target_include_directories(ravendel_c PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS ravendel_c EXPORT RavendelTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ravendel_dev)
if(TARGET ravendel_fortran)
  set(RV_FORTRAN_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/ravendel/fortran/${RV_FORTRAN_MODDIR_NAME})
  target_include_directories(ravendel_fortran PUBLIC $<INSTALL_INTERFACE:${RV_FORTRAN_MODULE_DIR}>)
  install(TARGETS ravendel_fortran EXPORT RavendelFortranTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ravendel_dev)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bindings/fortran/mod/${RV_FORTRAN_MODDIR_NAME}/
          DESTINATION ${RV_FORTRAN_MODULE_DIR} COMPONENT ravendel_dev)
  install(EXPORT RavendelFortranTargets NAMESPACE Ravendel:: DESTINATION ${RV_INSTALL_CMAKEDIR}
          COMPONENT ravendel_dev)
  file(WRITE ${CMAKE_BINARY_DIR}/cmake/RavendelFortranCompiler.cmake
       "set(RAVENDEL_FORTRAN_COMPILER \"${RV_FORTRAN_MODDIR_NAME}\")\n")
  install(FILES ${CMAKE_BINARY_DIR}/cmake/RavendelFortranCompiler.cmake
          DESTINATION ${RV_INSTALL_CMAKEDIR} COMPONENT ravendel_dev)
endif()
