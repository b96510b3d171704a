#!/bin/sh
# Makes the Windows ZIP package of a build with CPack, checks what it
# holds, unpacks it and uses it as a host would, under Wine: MinGW hosts
# (GCC and clang) built through its CMake package, hosts built with
# Microsoft-style toolchains through the same package (which must give
# them unitrate.lib), and the unitrate tool from its bin/.
# With UNITRATE_SYMBOLS_ZIP set, also the PDBs beside the package
# (ZIP_NAME-pdb.zip): exactly the DLL's and the tool's, each matching the
# package's stripped binary (check_pdb.sh).
#   check_zip.sh BUILD_DIR SOURCE_DIR TOOLCHAIN_FILE OBJDUMP ZIP_NAME \
#                [MSVC_TARGET KERNEL32_LIB]
set -eu
build_dir="$1"
source_dir="$2"
toolchain="$3"
objdump="$4"
zip_name="$5"
msvc_target="${6:-}"
kernel32_lib="${7:-}"
run="$source_dir/cmake/run-under-wine.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-zip-XXXXXX")"
trap 'rm -rf "$work"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
zip="$work/cpack/$zip_name.zip"
[ -f "$zip" ] || { echo "no $zip_name.zip made" >&2; ls "$work/cpack" >&2; exit 1; }

# Exactly these files, under one top directory named like the package.
cmake -E tar tf "$zip" | grep -v '/$' | sort >"$work/listing"
{
  for document in "$source_dir"/doc/*.md "$source_dir"/doc/*.png; do
    echo "$zip_name/doc/${document##*/}"
  done
  cat <<LIST
$zip_name/CHANGELOG.md
$zip_name/LICENSE
$zip_name/README.md
$zip_name/bin/unitrate.dll
$zip_name/bin/unitrate.exe
$zip_name/include/unitrate.h
$zip_name/lib/cmake/unitrate/unitrateConfig.cmake
$zip_name/lib/cmake/unitrate/unitrateConfigVersion.cmake
$zip_name/lib/cmake/unitrate/unitrateTargets-relwithdebinfo.cmake
$zip_name/lib/cmake/unitrate/unitrateTargets.cmake
$zip_name/lib/libunitrate.dll.a
$zip_name/lib/pkgconfig/unitrate.pc
$zip_name/lib/unitrate.lib
LIST
} | sort >"$work/expected"
diff -u "$work/expected" "$work/listing" >&2 || { echo "the package holds other files" >&2; exit 1; }

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
package="$work/unpacked/$zip_name"

# Every file that README.md links to is in the package beside it.
for link in $(grep -o '](doc/[^)#]*' "$package/README.md" | sed 's/^](//' | sort -u); do
  [ -f "$package/$link" ] || { echo "README.md links to $link, which the package lacks" >&2; exit 1; }
done
for binary in bin/unitrate.dll bin/unitrate.exe; do
  if "$objdump" -h "$package/$binary" | grep -q '\.debug'; then
    echo "$binary is not stripped" >&2
    exit 1
  fi
done

if [ -n "${UNITRATE_SYMBOLS_ZIP:-}" ]; then
  echo "-- the PDBs beside the package" >&2
  cmake -E tar tf "$UNITRATE_SYMBOLS_ZIP" | grep -v '/$' | sort >"$work/symbols-listing"
  printf '%s\n' "$zip_name/bin/unitrate.dll.pdb" "$zip_name/bin/unitrate.exe.pdb" |
    diff -u - "$work/symbols-listing" >&2 ||
    { echo "$(basename "$UNITRATE_SYMBOLS_ZIP") holds other files" >&2; exit 1; }
  # Unpacked over the package, as a user does, beside the binaries.
  mkdir "$work/symbols"
  (cd "$work/symbols" && cmake -E tar xf "$UNITRATE_SYMBOLS_ZIP")
  sh "$source_dir/tests/windows/check_pdb.sh" "$package/bin/unitrate.dll" \
    "$work/symbols/$zip_name/bin/unitrate.dll.pdb" src/ratefile/load_unit_rate_data.cpp \
    load_unit_rate_data
  sh "$source_dir/tests/windows/check_pdb.sh" "$package/bin/unitrate.dll" \
    "$work/symbols/$zip_name/bin/unitrate.dll.pdb" src/lookup/get_unit_rate_data.cpp \
    get_unit_rate_data
  sh "$source_dir/tests/windows/check_pdb.sh" "$package/bin/unitrate.exe" \
    "$work/symbols/$zip_name/bin/unitrate.exe.pdb" tools/unitrate/main.cpp wmain
fi

# Runs a host in a directory of its own, with the package's DLL beside it.
run_host() {
  dir="$work/run-$1"
  mkdir "$dir"
  cp "$2" "$package/bin/unitrate.dll" "$dir/"
  (cd "$dir" && "$run" "./$(basename "$2")")
}

# MinGW hosts from the toolchain file with each of its compilers: GCC, as
# MinGW users build, and clang for the *-w64-mingw32 target.
for compiler in gcc clang; do
  echo "-- MinGW host ($compiler) through the package's CMake files" >&2
  cmake -S "$source_dir/tests/package/cmake_consumer" -B "$work/mingw-$compiler" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DUNITRATE_MINGW_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=Release -Dunitrate_DIR="$package/lib/cmake/unitrate" \
    >"$work/mingw-$compiler.log" 2>&1 &&
    cmake --build "$work/mingw-$compiler" >>"$work/mingw-$compiler.log" 2>&1 ||
    { cat "$work/mingw-$compiler.log" >&2; exit 1; }
  run_host "mingw-$compiler" "$work/mingw-$compiler/consumer.exe" | grep -q "load 1, lookup 15" ||
    { echo "the MinGW host ($compiler) failed" >&2; exit 1; }
done

# Hosts for the Microsoft ABI, from two toolchains: clang-cl (as MSVC is
# used) and clang's GNU-style driver for a *-windows-msvc target, which
# must get unitrate.lib too (lld-link refuses MinGW's on x86).
if [ -n "$msvc_target" ]; then
  for style in cl gnu; do
    echo "-- Microsoft ABI host (clang's $style-style driver) through the package's CMake files" >&2
    cmake -S "$source_dir/tests/windows/msvc_consumer" -B "$work/$style" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$source_dir/tests/windows/clang_cl_toolchain.cmake" \
      -DUNITRATE_CLANG_DRIVER="$style" \
      -DUNITRATE_MSVC_TARGET="$msvc_target" -DUNITRATE_KERNEL32_LIB="$kernel32_lib" \
      -DCMAKE_BUILD_TYPE=Release -Dunitrate_DIR="$package/lib/cmake/unitrate" \
      >"$work/$style.log" 2>&1 &&
      cmake --build "$work/$style" >>"$work/$style.log" 2>&1 ||
      { cat "$work/$style.log" >&2; exit 1; }
    import_library="$(cat "$work/$style/import_library.txt")"
    [ "$import_library" = "$package/lib/unitrate.lib" ] ||
      { echo "the package gave $style $import_library" >&2; exit 1; }
    run_host "$style" "$work/$style/msvc_consumer.exe" | grep -q "all checks passed" ||
      { echo "the $style host failed" >&2; exit 1; }
  done
fi

echo "-- the tool from bin/" >&2
tool="$package/bin/unitrate.exe"
(cd "$work" &&
  "$run" "$tool" build "$source_dir/examples/sample_rates.csv" -o UCE.DAT --tag SMP &&
  "$run" "$tool" get --tag SMP 12 4567 3 C30 "Ground bearing slab" M3 150MM) >"$work/tool.out"
grep -q '^out_code   "C3045"' "$work/tool.out" || { cat "$work/tool.out" >&2; exit 1; }
echo "$zip_name.zip: passed" >&2
