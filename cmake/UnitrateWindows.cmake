# Windows builds: what a DLL (and later an exe) of unitrate needs beyond
# what CMake gives a MinGW-w64 target.

# The name of the build's ZIP package (cmake/UnitrateWindowsPackage.cmake),
# by the usual names of the two architectures.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(UNITRATE_WINDOWS_PACKAGE_NAME "unitrate-${PROJECT_VERSION}-win32")
else()
  set(UNITRATE_WINDOWS_PACKAGE_NAME "unitrate-${PROJECT_VERSION}-win64")
endif()
# The PDBs beside it (cmake/UnitrateWindowsPackage.cmake), when the build
# writes them (unitrate_write_pdb below).
set(UNITRATE_WINDOWS_SYMBOLS_ZIP
  "${PROJECT_BINARY_DIR}/packages/${UNITRATE_WINDOWS_PACKAGE_NAME}-pdb.zip")

# The import library for the Microsoft linker (link.exe, lld-link),
# made from a .def file with llvm-dlltool beside MinGW's own
# lib<name>.dll.a. MinGW's x86 import libraries lack the safe exception
# handler table that lld-link wants (it refuses them without /safeseh:no);
# one made from the .def has none of that trouble, and lists exactly the
# names the .def names.
#   unitrate_add_msvc_import_library(TARGET DEF_FILE)
# makes ${CMAKE_CURRENT_BINARY_DIR}/TARGET.lib as part of the default
# build, and names it in TARGET's property UNITRATE_MSVC_IMPORT_LIBRARY.
function(unitrate_add_msvc_import_library target def_file)
  find_program(UNITRATE_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool
    DOC "llvm-dlltool, which makes the import library for the Microsoft linker")
  if(NOT UNITRATE_LLVM_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found (Debian package llvm-14); it makes ${target}.lib "
                        "for Microsoft linkers. Set UNITRATE_MSVC_IMPORT_LIBRARY=OFF to build without")
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(machine i386)
  else()
    set(machine i386:x86-64)
  endif()
  set(library "${CMAKE_CURRENT_BINARY_DIR}/${target}.lib")
  add_custom_command(OUTPUT "${library}"
    COMMAND "${UNITRATE_LLVM_DLLTOOL}" -m ${machine} -d "${def_file}" -l "${library}"
    DEPENDS "${def_file}"
    COMMENT "Making ${target}.lib for Microsoft linkers"
    VERBATIM)
  add_custom_target(${target}_msvc_import_library ALL DEPENDS "${library}")
  set_property(TARGET ${target} PROPERTY UNITRATE_MSVC_IMPORT_LIBRARY "${library}")
endfunction()

# A version resource (VERSIONINFO) for TARGET, from the project's version,
# so that Windows shows it in a file's properties and installers and hosts
# read it with GetFileVersionInfo.
#   unitrate_add_version_resource(TARGET DESCRIPTION)
# The file type (DLL or program) and the original file name follow from
# the target.
function(unitrate_add_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(UNITRATE_RC_FILE_TYPE VFT_DLL)
    set(suffix "${CMAKE_SHARED_LIBRARY_SUFFIX}")
  elseif(type STREQUAL "EXECUTABLE")
    set(UNITRATE_RC_FILE_TYPE VFT_APP)
    set(suffix "${CMAKE_EXECUTABLE_SUFFIX}")
  else()
    message(FATAL_ERROR "unitrate_add_version_resource: ${target} is a ${type}")
  endif()
  get_target_property(prefix ${target} PREFIX)
  if(NOT prefix)
    set(prefix "")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name "${target}")
  endif()
  set(UNITRATE_RC_FILE_NAME "${prefix}${name}${suffix}")
  set(UNITRATE_RC_INTERNAL_NAME "${name}")
  set(UNITRATE_RC_DESCRIPTION "${description}")
  set(UNITRATE_RC_VERSION_NUMBERS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()

# The PE headers of what the project ships (unitrate.dll, unitrate.exe):
# the subsystem and OS version say Windows Vista (6.0), the oldest that has
# the functions they import (InitOnceExecuteOnce, slim reader/writer locks,
# condition variables, fiber-local storage), where MinGW's default says
# Windows NT 4.0 (x86) or 5.2 (x64), on which they would fail to load.
# LARGE_ADDRESS_AWARE is for programs only: x86 unitrate.exe may then use
# up to 4 GB of address space under 64-bit Windows; a DLL cannot set it.
#   unitrate_set_pe_headers(TARGET)
function(unitrate_set_pe_headers target)
  if(NOT MINGW)
    return()
  endif()
  target_link_options(${target} PRIVATE
    "LINKER:--major-subsystem-version,6" "LINKER:--minor-subsystem-version,0"
    "LINKER:--major-os-version,6" "LINKER:--minor-os-version,0")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${target} PRIVATE "LINKER:--large-address-aware")
  endif()
endfunction()

# The PDB of a shipped binary, TARGET's file name plus ".pdb" beside it
# (unitrate.dll.pdb, unitrate.exe.pdb: the DLL and the program share the
# name "unitrate"), written by lld from the CodeView information that the
# clang build compiles in (cmake/mingw-w64-common.cmake). The binary's
# debug directory names the PDB by its file name only, with the GUID and
# age that a debugger matches, so that no path of the build machine is
# recorded. TARGET's property UNITRATE_PDB_FILE names it. Builds with
# GCC and GNU ld write none.
#   unitrate_write_pdb(TARGET)
function(unitrate_write_pdb target)
  if(NOT MINGW OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  target_link_options(${target} PRIVATE
    "LINKER:--pdb=$<TARGET_FILE:${target}>.pdb" "LINKER:--Xlink=-pdbaltpath:%_PDB%")
  set_property(TARGET ${target} PROPERTY UNITRATE_PDB_FILE "$<TARGET_FILE:${target}>.pdb")
endfunction()
