# Install rules: the shared library, its header, a CMake package
# (find_package(unitrate) gives unitrate::unitrate), a pkg-config file and
# the unitrate tool. Every path is relative to the install prefix, so one
# build installs under any --prefix and inside a package's staging root.
#
# Components, one per Debian package:
#   runtime      the versioned shared library (libunitrate0)
#   development  header, unversioned link, CMake package, .pc (libunitrate-dev)
#   tool         the unitrate command-line tool (unitrate)
# unitrate_internal is not installed: it is the tools' and tests' view of
# the internals, not part of the public package.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(UNITRATE_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/unitrate" CACHE STRING
  "Where the CMake package files are installed, relative to the prefix")
mark_as_advanced(UNITRATE_INSTALL_CMAKEDIR)

install(TARGETS unitrate EXPORT unitrateTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime
          NAMELINK_COMPONENT development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/include/unitrate.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT development)

install(EXPORT unitrateTargets
  NAMESPACE unitrate::
  DESTINATION "${UNITRATE_INSTALL_CMAKEDIR}"
  COMPONENT development)
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/install/unitrateConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/unitrateConfig.cmake"
  INSTALL_DESTINATION "${UNITRATE_INSTALL_CMAKEDIR}")
# 0.x releases may change the interface from one minor version to the next.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/unitrateConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/unitrateConfig.cmake"
  "${PROJECT_BINARY_DIR}/unitrateConfigVersion.cmake"
  DESTINATION "${UNITRATE_INSTALL_CMAKEDIR}" COMPONENT development)

# By default the .pc file finds its prefix from where it lies, so it stays
# right under any --prefix given at install time. A distribution package
# names its fixed prefix instead (an unpacked copy of it is then used with
# PKG_CONFIG_SYSROOT_DIR, as any staged system tree is).
option(UNITRATE_PKGCONFIG_RELOCATABLE
  "Let unitrate.pc find its prefix from its own location" ON)
mark_as_advanced(UNITRATE_PKGCONFIG_RELOCATABLE)
if(UNITRATE_PKGCONFIG_RELOCATABLE)
  file(RELATIVE_PATH UNITRATE_PC_TO_PREFIX
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" UNITRATE_PC_TO_PREFIX "${UNITRATE_PC_TO_PREFIX}")
  set(UNITRATE_PC_PREFIX "\${pcfiledir}/${UNITRATE_PC_TO_PREFIX}")
else()
  set(UNITRATE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/install/unitrate.pc.in"
  "${PROJECT_BINARY_DIR}/unitrate.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/unitrate.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT development)

# The tool is built in tools/unitrate when UNITRATE_BUILD_TOOLS is on.
if(TARGET unitrate_tool)
  # The tool links the shared library. Outside the system's library
  # directories it finds it relative to itself, so that an install under
  # any prefix runs as it is; in a system directory (a distribution
  # package) it needs, and gets, no RPATH.
  if(NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    file(RELATIVE_PATH tool_to_libdir
      "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
    if(APPLE)
      set(tool_origin "@loader_path")
    else()
      set(tool_origin "$ORIGIN")
    endif()
    set_target_properties(unitrate_tool PROPERTIES INSTALL_RPATH "${tool_origin}/${tool_to_libdir}")
  endif()
  install(TARGETS unitrate_tool
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tool)
endif()
