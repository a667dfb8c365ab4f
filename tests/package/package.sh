#!/usr/bin/env bash
# The Debian package: scripts/package builds it in BUILD_DIR; unpacked into a scratch root it
# holds exactly the two programs, their two manual pages, the README and the LICENSE; the
# unpacked programs run; its control data names the libraries dpkg-shlibdeps found.
# Usage: package.sh SOURCE_DIR BUILD_DIR VERSION
# Exit status 77 (skipped) where the Debian packaging tools are missing.
set -euo pipefail
source_dir=$1 build=$2 version=$3

for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs dpkg-dev)"
    exit 77
  fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zep-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$source_dir/scripts/package" "$build" >"$scratch/package.out" 2>&1 ||
  fail "scripts/package failed: $(tail -n 20 "$scratch/package.out")"
deb=$build/zep_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; built: $(ls "$build"/*.deb 2>/dev/null)"
grep -qxF "package: $(cd "$build" && pwd)/$(basename "$deb")" "$scratch/package.out" ||
  fail "scripts/package did not say where the package is: $(tail -n 3 "$scratch/package.out")"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
files=$(cd "$root" && find . ! -type d | sort)
expected=$(printf '%s\n' ./usr/bin/zep ./usr/bin/zepi ./usr/share/doc/zep/LICENSE \
  ./usr/share/doc/zep/README.md ./usr/share/man/man1/zep.1 ./usr/share/man/man1/zepi.1)
[ "$files" = "$expected" ] || fail "the package holds:"$'\n'"$files"
for program in zep zepi; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
  cmp -s "$root/usr/share/man/man1/$program.1" "$build/zep.1" ||
    fail "man page $program.1 is not the build's zep.1 (made from docs/zep.1.in)"
done
cmp -s "$root/usr/share/doc/zep/LICENSE" "$source_dir/LICENSE" || fail "LICENSE differs"
cmp -s "$root/usr/share/doc/zep/README.md" "$source_dir/README.md" || fail "README.md differs"

out=$("$root/usr/bin/zep" --version) || fail "zep --version failed"
[ "$(echo "$out" | head -1)" = "ZEP $version" ] || fail "zep --version printed: $out"
out=$("$root/usr/bin/zepi" --help) || fail "zepi --help failed"
grep -q "ZEP_PRINTER" <<<"$out" || fail "zepi --help printed: $out"

info=$(dpkg-deb --info "$deb") || fail "dpkg-deb --info failed"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zep ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
# The package names of Depends, without versions.
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libc6 libstdc++6; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done
grep -qxE "libncursesw6|libtinfo6" <<<"$names" || fail "Depends names no terminal library: $depends"
! grep -qE 'libasan|libubsan' <<<"$depends" || fail "a sanitizer build was packaged: $depends"
echo "ok: $(basename "$deb"), Depends: $depends"
