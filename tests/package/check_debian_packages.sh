#!/bin/sh
# Builds the Debian packages (package preset + CPack) and checks them
# without installing them: lintian reports no error, each package holds
# what Debian's library packaging asks of it and depends on what it must,
# and the packages unpacked into a temporary root (dpkg-deb -x) pass the
# consumer test.
#   check_debian_packages.sh   (from anywhere inside the source tree)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build_dir="$source_dir/out/package"
deb_dir="$build_dir/deb"
cd "$source_dir"

cmake --preset package >/dev/null
cmake --build --preset package
rm -rf "$deb_dir"
cpack --config "$build_dir/CPackConfig.cmake" -B "$deb_dir" >/dev/null

version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")"
soversion="${version%%.*}"
deb_version="$version-1"
arch="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
runtime="libunitrate$soversion"
packages="$runtime libunitrate-dev"
# The tool's package exists once the tool is built.
grep -q '^set(CPACK_COMPONENTS_ALL .*tool' "$build_dir/CPackConfig.cmake" && packages="$packages unitrate"

status=0
fail() {
  echo "$*" >&2
  status=1
}
deb_of() { echo "$deb_dir/${1}_${deb_version}_${arch}.deb"; }

root="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-debroot-XXXXXX")"
trap 'rm -rf "$root"' EXIT
for package in $packages; do
  deb="$(deb_of "$package")"
  [ -f "$deb" ] || { fail "missing package: $deb"; continue; }
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb: wrong Package field"
  dpkg-deb -c "$deb" | grep -q "/usr/share/doc/$package/copyright$" || fail "$package: no copyright"
  dpkg-deb -x "$deb" "$root"
done
[ "$(find "$deb_dir" -maxdepth 1 -name '*.deb' | wc -l)" -eq "$(echo "$packages" | wc -w)" ] ||
  fail "unexpected packages: $(ls "$deb_dir"/*.deb)"

echo "-- lintian" >&2
# shellcheck disable=SC2046
lintian_out="$(lintian --tag-display-limit 0 $(for p in $packages; do deb_of "$p"; done) 2>&1)" || true
printf '%s\n' "$lintian_out" | grep -v '^running with root privileges' >&2 || true
if printf '%s\n' "$lintian_out" | grep -q '^E: '; then fail "lintian reports errors"; fi
# The warnings that these packages are known to draw, and why they stay:
#   initial-upload-closes-no-bugs  the changelog's first entry closes no
#                                  Debian bug: these are not Debian's own
#   maintscript-calls-ldconfig     CPack writes its own postinst and postrm
#                                  beside the ldconfig trigger
# Any other warning is new, and fails.
new_warnings="$(printf '%s\n' "$lintian_out" | grep '^W: ' |
  grep -v ' initial-upload-closes-no-bugs \| maintscript-calls-ldconfig ')" || true
[ -z "$new_warnings" ] || fail "lintian warnings: $new_warnings"

echo "-- contents and dependencies" >&2
libdir="usr/lib/$multiarch"
runtime_files="$(dpkg-deb -c "$(deb_of "$runtime")" | awk '{print $6}' | grep -v '/$')"
for expected in "./$libdir/libunitrate.so.$version" "./$libdir/libunitrate.so.$soversion"; do
  printf '%s\n' "$runtime_files" | grep -qx "$expected" || fail "$runtime lacks $expected"
done
printf '%s\n' "$runtime_files" | grep -q 'libunitrate\.so$\|include/' &&
  fail "$runtime holds development files"
dpkg-deb --ctrl-tarfile "$(deb_of "$runtime")" | tar -xO ./shlibs |
  grep -qx "libunitrate $soversion $runtime (>= $deb_version)" || fail "$runtime: no right shlibs"
dpkg-deb -f "$(deb_of "$runtime")" Depends | grep -q 'libstdc++6' ||
  fail "$runtime does not depend on the C++ runtime"
[ "$(dpkg-deb -f "$(deb_of libunitrate-dev)" Depends)" = "$runtime (= $deb_version)" ] ||
  fail "libunitrate-dev must depend on exactly $runtime (= $deb_version)"
for expected in "usr/include/unitrate.h" "$libdir/libunitrate.so" \
  "$libdir/pkgconfig/unitrate.pc" "$libdir/cmake/unitrate/unitrateConfig.cmake"; do
  [ -e "$root/$expected" ] || fail "libunitrate-dev lacks /$expected"
done
[ "$(readlink "$root/$libdir/libunitrate.so")" = "libunitrate.so.$soversion" ] ||
  fail "libunitrate.so must link to the SONAME"
# Manual pages: gzip -9n as Debian asks (no name, no time, best
# compression: flags 0, mtime 0, extra flags 2), the library's with the
# development files, the tool's with the tool; none in the runtime package.
man="usr/share/man"
max_gzip() { [ "$(od -An -tx1 -j3 -N6 "$1" | tr -d ' \n')" = "000000000002" ]; }
for page in man3/unitrate.3.gz man5/unitrate.5.gz; do
  [ -f "$root/$man/$page" ] || fail "libunitrate-dev lacks /$man/$page"
  [ -f "$root/$man/$page" ] && { max_gzip "$root/$man/$page" || fail "/$man/$page: not gzip -9n"; }
done
for link in load_unit_rate_data get_unit_rate_data; do
  [ "$(readlink "$root/$man/man3/$link.3.gz")" = unitrate.3.gz ] ||
    fail "libunitrate-dev: /$man/man3/$link.3.gz is not a link to unitrate.3.gz"
done
printf '%s\n' "$runtime_files" | grep -q '/man/' && fail "$runtime holds manual pages"
if [ "${packages##* }" = unitrate ]; then
  [ -x "$root/usr/bin/unitrate" ] || fail "unitrate package lacks /usr/bin/unitrate"
  page="$root/$man/man1/unitrate.1.gz"
  [ -f "$page" ] || fail "unitrate package lacks /$man/man1/unitrate.1.gz"
  [ -f "$page" ] && { max_gzip "$page" || fail "/$man/man1/unitrate.1.gz: not gzip -9n"; }
  [ -f "$root/usr/share/bash-completion/completions/unitrate" ] ||
    fail "unitrate package lacks its bash completion"
  # No RUNPATH with an empty or relative entry, in the tool or the library.
  sh "$here/check_runpath.sh" "$root/usr/bin/unitrate" "$root/$libdir/libunitrate.so.$version" ||
    fail "the packaged tool or library has an unsafe RUNPATH"
  # The packaged tool runs against the packaged library.
  tool_version="$(LD_LIBRARY_PATH="$root/$libdir" "$root/usr/bin/unitrate" --version)" ||
    fail "the packaged tool does not run"
  [ "$tool_version" = "unitrate $version" ] || fail "packaged tool says '$tool_version'"
fi

echo "-- consumers against the unpacked packages" >&2
"$here/check_consumers.sh" --sysroot "$root" || fail "consumer test failed"

[ "$status" -eq 0 ] && echo "Debian packages: $packages: passed" >&2
exit $status
