#!/bin/sh
# Builds the Windows ZIP packages, unitrate-VERSION-win32.zip (x86) and
# unitrate-VERSION-win64.zip (x64), into out/packages/: each from its
# preset's build (windows-x86, windows-x64), with CPack; and beside each
# the PDBs of its DLL and tool, unitrate-VERSION-win32-pdb.zip and
# unitrate-VERSION-win64-pdb.zip, which the build makes.
#   scripts/windows-packages.sh
# Their tests (the zip's files, hosts built from it unpacked, its tool)
# are windows_zip_package in each preset's ctest, under Wine.
set -eu
cd "$(dirname "$0")/.."
mkdir -p out/packages
for preset in windows-x86 windows-x64; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  cpack --config "out/$preset/CPackConfig.cmake" -B "out/$preset/packages" >/dev/null
  cp "out/$preset/packages/"unitrate-*.zip out/packages/
done
ls -l out/packages/unitrate-*.zip
