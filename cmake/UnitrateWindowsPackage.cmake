# The Windows ZIP package through CPack, one per architecture:
# unitrate-VERSION-win32.zip from an x86 build, unitrate-VERSION-win64.zip
# from an x64 build. Under a top directory of the same name it holds what
# the install rules put there, stripped, plus the project's documents:
#   bin/unitrate.dll, bin/unitrate.exe
#   lib/libunitrate.dll.a (MinGW), lib/unitrate.lib (Microsoft linkers)
#   include/unitrate.h
#   lib/cmake/unitrate/ (find_package(unitrate); picks the import library
#                        that the consumer's linker takes)
#   lib/pkgconfig/unitrate.pc
#   README.md, LICENSE, CHANGELOG.md, and doc/ with the documents and the
#   picture that README.md links to
#
#   cpack --config out/windows-x64/CPackConfig.cmake -B DIR
# scripts/windows-packages.sh builds both.

install(FILES
  "${PROJECT_SOURCE_DIR}/README.md"
  "${PROJECT_SOURCE_DIR}/LICENSE"
  "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
  DESTINATION . COMPONENT documents)
file(GLOB unitrate_linked_documents "${PROJECT_SOURCE_DIR}/doc/*.md" "${PROJECT_SOURCE_DIR}/doc/*.png")
install(FILES ${unitrate_linked_documents} DESTINATION doc COMPONENT documents)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME unitrate)
set(CPACK_PACKAGE_VENDOR "the unitrate authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# UNITRATE_WINDOWS_PACKAGE_NAME comes from cmake/UnitrateWindows.cmake.
set(CPACK_PACKAGE_FILE_NAME "${UNITRATE_WINDOWS_PACKAGE_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The DLL and the tool without their debug information (CMAKE_STRIP, the
# toolchain's own strip).
set(CPACK_STRIP_FILES ON)
include(CPack)

# The symbols beside the package: NAME-pdb.zip holds the PDBs of the
# DLL and the tool under the same top directory and bin/, so that unpacked
# over the package they lie beside the binaries they describe, where
# debuggers look. Stripping leaves the binaries' debug directories, so the
# PDBs match the package's binaries. Made with every build, in
# BUILD_DIR/packages/ (scripts/windows-packages.sh copies it to
# out/packages/).
set(unitrate_pdb_files)
set(unitrate_pdb_targets)
foreach(target unitrate unitrate_tool)
  if(TARGET ${target})
    get_target_property(pdb ${target} UNITRATE_PDB_FILE)
    if(pdb)
      list(APPEND unitrate_pdb_files "${pdb}")
      list(APPEND unitrate_pdb_targets ${target})
    endif()
  endif()
endforeach()
if(unitrate_pdb_files)
  set(unitrate_symbols_stage "${PROJECT_BINARY_DIR}/symbols")
  set(unitrate_symbols_bin "${unitrate_symbols_stage}/${UNITRATE_WINDOWS_PACKAGE_NAME}/bin")
  set(unitrate_symbols_zip "${UNITRATE_WINDOWS_SYMBOLS_ZIP}")
  file(MAKE_DIRECTORY "${unitrate_symbols_stage}")
  add_custom_command(OUTPUT "${unitrate_symbols_zip}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${unitrate_symbols_stage}/${UNITRATE_WINDOWS_PACKAGE_NAME}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${unitrate_symbols_bin}"
            "${PROJECT_BINARY_DIR}/packages"
    COMMAND "${CMAKE_COMMAND}" -E copy ${unitrate_pdb_files} "${unitrate_symbols_bin}"
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${unitrate_symbols_zip}" --format=zip
            "${UNITRATE_WINDOWS_PACKAGE_NAME}"
    WORKING_DIRECTORY "${unitrate_symbols_stage}"
    DEPENDS ${unitrate_pdb_targets}
    COMMENT "Making ${UNITRATE_WINDOWS_PACKAGE_NAME}-pdb.zip"
    VERBATIM)
  add_custom_target(unitrate_symbols_zip ALL DEPENDS "${unitrate_symbols_zip}")
endif()
