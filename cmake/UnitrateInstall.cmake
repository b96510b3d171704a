# Install rules: the shared library, its header, a CMake package
# (find_package(unitrate) gives unitrate::unitrate), a pkg-config file and
# the unitrate tool. Every path is relative to the install prefix, so one
# build installs under any --prefix and inside a package's staging root.
#
# Components, one per Debian package:
#   runtime      the versioned shared library (libunitrate0)
#   development  header, unversioned link, CMake package, .pc, the manual
#                pages unitrate(3) and unitrate(5) (libunitrate-dev)
#   tool         the unitrate command-line tool, unitrate(1) and its bash
#                completion (unitrate)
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
# A MinGW build's import library for Microsoft linkers, beside libunitrate.dll.a.
get_target_property(unitrate_msvc_import_library unitrate UNITRATE_MSVC_IMPORT_LIBRARY)
if(unitrate_msvc_import_library)
  install(FILES "${unitrate_msvc_import_library}"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)
endif()

install(EXPORT unitrateTargets
  NAMESPACE unitrate::
  DESTINATION "${UNITRATE_INSTALL_CMAKEDIR}"
  COMPONENT development)
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/install/unitrateConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/unitrateConfig.cmake"
  INSTALL_DESTINATION "${UNITRATE_INSTALL_CMAKEDIR}"
  PATH_VARS CMAKE_INSTALL_LIBDIR)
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
  install(TARGETS unitrate_tool
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tool)
  # The tool links the shared library. Outside the system's library
  # directories it finds it relative to itself, so that an install under
  # any prefix runs as it is; in a system directory (a distribution
  # package) it needs, and gets, no RUNPATH. tools/unitrate sets both
  # RUNPATHs; the installed copy's is rewritten here.
  get_target_property(tool_build_runpath unitrate_tool UNITRATE_BUILD_RUNPATH)
  get_target_property(tool_install_runpath unitrate_tool UNITRATE_INSTALL_RUNPATH)
  if(tool_build_runpath)
    set(installed_tool "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/unitrate")
    if(tool_install_runpath)
      install(CODE "file(RPATH_CHANGE FILE \"${installed_tool}\"
        OLD_RPATH \"${tool_build_runpath}\" NEW_RPATH \"${tool_install_runpath}\")"
        COMPONENT tool)
    else()
      install(CODE "file(RPATH_REMOVE FILE \"${installed_tool}\")" COMPONENT tool)
    endif()
  endif()
endif()

# Manual pages (doc/man) and the tool's bash completion; not on Windows,
# which reads neither. unitrate(3), with the links load_unit_rate_data(3)
# and get_unit_rate_data(3), and unitrate(5) go with the development files:
# the runtime package holds the library alone, so that the packages of two
# SONAMEs can be installed side by side. Debian wants manual pages
# compressed with gzip -9n; UNITRATE_COMPRESS_MAN_PAGES, on for the Debian
# packages, installs them so.
if(UNIX)
  option(UNITRATE_COMPRESS_MAN_PAGES "Install the manual pages compressed with gzip"
    ${UNITRATE_PACKAGE_DEB})
  mark_as_advanced(UNITRATE_COMPRESS_MAN_PAGES)
  set(man_source_dir "${PROJECT_SOURCE_DIR}/doc/man")
  set(man_build_dir "${PROJECT_BINARY_DIR}/man")
  file(MAKE_DIRECTORY "${man_build_dir}")
  set(man_pages unitrate.3 unitrate.5)
  if(TARGET unitrate_tool)
    list(APPEND man_pages unitrate.1)
  endif()
  set(man_suffix "")
  set(compressed_pages "")
  if(UNITRATE_COMPRESS_MAN_PAGES)
    find_program(UNITRATE_GZIP gzip REQUIRED)
    set(man_suffix ".gz")
  endif()
  foreach(page IN LISTS man_pages)
    if(UNITRATE_COMPRESS_MAN_PAGES)
      # -n keeps name and time out of the archive, so it is reproducible;
      # the touch gives it the time of this build, after its source's.
      set(page_file "${man_build_dir}/${page}.gz")
      add_custom_command(OUTPUT "${page_file}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${man_source_dir}/${page}" "${man_build_dir}/${page}"
        COMMAND "${UNITRATE_GZIP}" -9 -n -f "${man_build_dir}/${page}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${page_file}"
        DEPENDS "${man_source_dir}/${page}"
        COMMENT "Compressing the manual page ${page}"
        VERBATIM)
      list(APPEND compressed_pages "${page_file}")
    else()
      set(page_file "${man_source_dir}/${page}")
    endif()
    string(REGEX REPLACE "^.*\\." "" section "${page}")
    if(section STREQUAL "1")
      set(component tool)
    else()
      set(component development)
    endif()
    install(FILES "${page_file}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}"
      COMPONENT ${component})
  endforeach()
  if(compressed_pages)
    add_custom_target(unitrate_man_pages ALL DEPENDS ${compressed_pages})
  endif()
  # One page for both functions; man finds it under either name.
  foreach(function IN ITEMS load_unit_rate_data get_unit_rate_data)
    file(CREATE_LINK "unitrate.3${man_suffix}" "${man_build_dir}/${function}.3${man_suffix}"
      SYMBOLIC)
    install(FILES "${man_build_dir}/${function}.3${man_suffix}"
      DESTINATION "${CMAKE_INSTALL_MANDIR}/man3" COMPONENT development)
  endforeach()

  if(TARGET unitrate_tool)
    install(FILES "${PROJECT_SOURCE_DIR}/completion/unitrate.bash"
      DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
      RENAME unitrate
      COMPONENT tool)
  endif()
endif()
