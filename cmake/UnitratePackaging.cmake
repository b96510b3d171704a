# Debian packages through CPack, one per install component, laid out as
# Debian packages a shared library: the runtime package is named after the
# SONAME and holds only the versioned library; the -dev package holds what
# building against it needs; the tool has a package of its own.
#
#   cmake --preset package && cmake --build --preset package
#   cpack --config out/package/CPackConfig.cmake -B out/package/deb
#
# Build with CMAKE_INSTALL_PREFIX=/usr (the `package` preset does), so that
# GNUInstallDirs picks the multiarch library directory.

set(UNITRATE_DEB_RUNTIME_PACKAGE "libunitrate${PROJECT_VERSION_MAJOR}")
set(UNITRATE_DEB_DEV_PACKAGE "libunitrate-dev")
set(UNITRATE_DEB_TOOL_PACKAGE "unitrate")
set(UNITRATE_DEB_RELEASE 1)
set(UNITRATE_DEB_VERSION "${PROJECT_VERSION}-${UNITRATE_DEB_RELEASE}")
set(UNITRATE_DEB_MAINTAINER "the unitrate authors <unitrate-authors@example.org>" CACHE STRING
  "Maintainer named in the Debian packages and their changelog")

# Each Debian package carries its copyright file and changelog.
set(UNITRATE_DEB_DOC_DIR "${PROJECT_BINARY_DIR}/debian-doc")
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in"
  "${UNITRATE_DEB_DOC_DIR}/changelog.Debian" @ONLY)
execute_process(
  COMMAND gzip -9 -n -f -k "${UNITRATE_DEB_DOC_DIR}/changelog.Debian"
  RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip failed on changelog.Debian")
endif()
set(components runtime development)
if(TARGET unitrate_tool)
  list(APPEND components tool)
endif()
foreach(component IN LISTS components)
  if(component STREQUAL "runtime")
    set(package "${UNITRATE_DEB_RUNTIME_PACKAGE}")
  elseif(component STREQUAL "development")
    set(package "${UNITRATE_DEB_DEV_PACKAGE}")
  else()
    set(package "${UNITRATE_DEB_TOOL_PACKAGE}")
  endif()
  install(FILES
    "${CMAKE_CURRENT_LIST_DIR}/debian/copyright"
    "${UNITRATE_DEB_DOC_DIR}/changelog.Debian.gz"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME unitrate)
set(CPACK_PACKAGE_VENDOR "the unitrate authors")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_CONTACT "${UNITRATE_DEB_MAINTAINER}")
# Each package's description below starts with its own synopsis line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${UNITRATE_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies on the C and C++ runtime come from dpkg-shlibdeps; the
# runtime package gets a shlibs file (and the ldconfig trigger) so that
# programs linked against it depend on it in turn.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${UNITRATE_DEB_RUNTIME_PACKAGE}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# CPack's own postinst runs ldconfig; the trigger is what dpkg expects.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/triggers")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"unit rates from a binary rate file (shared library)
unitrate is a small shared library that host applications load to read
the binary rate file UCE.DAT into memory and look unit rates up in it.

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "${UNITRATE_DEB_DEV_PACKAGE}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "${UNITRATE_DEB_RUNTIME_PACKAGE} (= ${UNITRATE_DEB_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
"unit rates from a binary rate file (development files)
unitrate is a small shared library that host applications load to read
the binary rate file UCE.DAT into memory and look unit rates up in it.

This package holds the C header, the CMake package (unitrate::unitrate)
and the pkg-config file.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME "${UNITRATE_DEB_TOOL_PACKAGE}")
# A tool linked against the shared library depends on the runtime package;
# dpkg-shlibdeps finds the library in the build tree, where it carries no
# shlibs file yet, so the dependency is named here.
if(TARGET unitrate_tool)
  get_target_property(tool_links unitrate_tool LINK_LIBRARIES)
  if("unitrate" IN_LIST tool_links OR "unitrate::unitrate" IN_LIST tool_links)
    get_target_property(library_dir unitrate LIBRARY_OUTPUT_DIRECTORY)
    if(NOT library_dir)
      get_target_property(library_dir unitrate BINARY_DIR)
    endif()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${library_dir}")
    set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS
      "${UNITRATE_DEB_RUNTIME_PACKAGE} (>= ${UNITRATE_DEB_VERSION})")
  endif()
endif()
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_DESCRIPTION
"unit rates from a binary rate file (command-line tool)
unitrate is a small shared library that host applications load to read
the binary rate file UCE.DAT into memory and look unit rates up in it.

This package holds the unitrate command-line tool.")

include(CPack)
