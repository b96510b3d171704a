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
