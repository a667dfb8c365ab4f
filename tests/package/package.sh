#!/usr/bin/env bash
# The Debian package: scripts/package builds it in BUILD_DIR; lintian finds no error, no warning
# and no hardening note in it; unpacked into a scratch root it holds the two programs, one
# compressed manual page for both, the README for users, the copyright file with LICENSE's text,
# the changelog of the git history and the lintian overrides; the unpacked programs run; its
# control data names the libraries dpkg-shlibdeps found and recommends the print spooler's lp.
# Usage: package.sh SOURCE_DIR BUILD_DIR VERSION
# Exit status 77 (skipped) where the Debian packaging tools are missing.
set -euo pipefail
source_dir=$1 build=$2 version=$3

for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog cpack lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs dpkg-dev and lintian)"
    exit 77
  fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zep-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Text with every run of blanks and line ends made one space, so that folded lines compare.
flat() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

"$source_dir/scripts/package" "$build" >"$scratch/package.out" 2>&1 ||
  fail "scripts/package failed: $(tail -n 20 "$scratch/package.out")"
deb=$build/zep_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; built: $(ls "$build"/*.deb 2>/dev/null)"
grep -qxF "package: $(cd "$build" && pwd)/$(basename "$deb")" "$scratch/package.out" ||
  fail "scripts/package did not say where the package is: $(tail -n 3 "$scratch/package.out")"

field() { dpkg-deb --field "$deb" "$1"; }

# Errors and warnings, and the hardening notes, which lintian shows only as information.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.out" \
  2>"$scratch/lintian.err" || status=$?
if [ "$status" -ne 0 ] || grep -qE '^[EW]: |hardening-' "$scratch/lintian.out"; then
  fail "lintian (exit status $status):"$'\n'"$(cat "$scratch/lintian.out" "$scratch/lintian.err")"
fi
if [ -s "$scratch/lintian.out" ]; then
  echo "lintian notes:" && cat "$scratch/lintian.out"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
doc=$root/usr/share/doc/zep
man=$root/usr/share/man/man1
files=$(cd "$root" && find . ! -type d | sort)
expected=$(printf '%s\n' ./usr/bin/zep ./usr/bin/zepi ./usr/share/doc/zep/README \
  ./usr/share/doc/zep/changelog.gz ./usr/share/doc/zep/copyright \
  ./usr/share/lintian/overrides/zep ./usr/share/man/man1/zep.1.gz ./usr/share/man/man1/zepi.1.gz)
[ "$files" = "$expected" ] || fail "the package holds:"$'\n'"$files"
for program in zep zepi; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
cmp -s <(gzip -dc "$man/zep.1.gz") "$build/zep.1" ||
  fail "man page zep.1.gz is not the build's zep.1 (made from docs/zep.1.in)"
[ -L "$man/zepi.1.gz" ] && [ "$(readlink "$man/zepi.1.gz")" = zep.1.gz ] ||
  fail "zepi.1.gz is not a link to zep.1.gz: $(ls -l "$man/zepi.1.gz")"
cmp -s "$doc/README" "$source_dir/docs/README.installed" ||
  fail "README is not docs/README.installed"

# The copyright file carries LICENSE's holder and, line for line, its text.
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
grep -qxF "Copyright: $holder" "$doc/copyright" || fail "copyright does not name $holder"
licence=$(awk '/^License: / { text = "" } /^ / { text = text substr($0, 2) "\n" }
               END { printf "%s", text }' "$doc/copyright" | sed 's/^\.$//')
[ "$licence" = "$(sed -n '/^Permission/,$p' "$source_dir/LICENSE")" ] ||
  fail "the licence text of copyright is not LICENSE's:"$'\n'"$licence"

# The changelog's newest entry is the package's version; from a git checkout it lists the
# commits newest first, and from a tree without history it still has an entry for the version.
gzip -dc "$doc/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
  fail "changelog version: $(head -n 1 "$scratch/changelog")"
top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null) || top=
if [ "$top" = "$(cd "$source_dir" && pwd -P)" ]; then
  newest=$(git -C "$source_dir" log -1 --no-merges --format=%s | flat)
  changes=$(dpkg-parsechangelog -l "$scratch/changelog" -c 1 -S Changes | sed '1,/^ *\.$/d' | flat)
  [ "${changes#"* $newest"}" != "$changes" ] ||
    fail "the changelog does not begin with the newest commit, \"$newest\": ${changes:0:200}"
fi
mkdir "$scratch/tarball"
cmake -DSOURCE_DIR="$scratch/tarball" -DVERSION=9.9 "-DMAINTAINER=$(field Maintainer)" \
  -DOUTPUT="$scratch/tarball.gz" -P "$source_dir/cmake/debian_changelog.cmake" ||
  fail "no changelog from a tree without history"
gzip -dc "$scratch/tarball.gz" >"$scratch/tarball-changelog"
[ "$(dpkg-parsechangelog -l "$scratch/tarball-changelog" -S Version)" = 9.9 ] ||
  fail "changelog without history:"$'\n'"$(cat "$scratch/tarball-changelog")"

out=$("$root/usr/bin/zep" --version) || fail "zep --version failed"
[ "$(echo "$out" | head -1)" = "ZEP $version" ] || fail "zep --version printed: $out"
out=$("$root/usr/bin/zepi" --help) || fail "zepi --help failed"
grep -q "ZEP_PRINTER" <<<"$out" || fail "zepi --help printed: $out"

info=$(dpkg-deb --info "$deb") || fail "dpkg-deb --info failed"
[ "$(field Package)" = zep ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Recommends)" = cups-client ] || fail "Recommends: $(field Recommends)"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
# The package names of Depends, without versions.
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libc6 libstdc++6; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done
grep -qxE "libncursesw6|libtinfo6" <<<"$names" || fail "Depends names no terminal library: $depends"
! grep -qE 'libasan|libubsan' <<<"$depends" || fail "a sanitizer build was packaged: $depends"
echo "ok: $(basename "$deb"), Depends: $depends"
