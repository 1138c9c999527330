#!/usr/bin/env bash
# Builds the Debian package in build-pkg and checks it: lintian must report
# no error and no warning, and the package must hold exactly the expected
# files, owned by root with the usual modes, a manual page and a changelog
# that decompress to their sources, and a dependency list from
# dpkg-shlibdeps. Installs what a fresh machine lacks. Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
command -v file >/dev/null || missing+=(file)
command -v lintian >/dev/null || missing+=(lintian)
# dpkg-shlibdeps, dpkg-buildflags and dpkg-parsechangelog
dpkg -s dpkg-dev >/dev/null 2>&1 || missing+=(dpkg-dev)
# OpenSSL's libcrypto, which the program's MD5 comes from
dpkg -s libssl-dev >/dev/null 2>&1 || missing+=(libssl-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# Debian's compiler and linker flags, all hardening on; the time stamps in
# the package are those of the newest changelog entry.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)}"
export SOURCE_DATE_EPOCH

# The usual umask: CPack gives the members of the .deb archive the modes of
# its own files, so this keeps the package the same byte for byte from one
# machine to the next. The modes inside do not depend on it (see below).
umask 022
rm -rf build-pkg
cmake --preset program -B build-pkg
cmake --build build-pkg --parallel 4
(cd build-pkg && cpack -G DEB)

version="$(dpkg-parsechangelog -l packaging/changelog -S Version)"
arch="$(dpkg --print-architecture)"
deb="build-pkg/quivern_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb (the newest changelog entry is for $version)"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quivern ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), changelog: $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
field Depends | grep -q '\blibc6 (>= ' || fail "Depends lacks libc6: $(field Depends)"
# The MD5 is linked in from libcrypto's static library: the package needs
# no libssl3, and the program no libcrypto.so.
! field Depends | grep -q '\blibssl3' || fail "Depends has libssl3: $(field Depends)"
! objdump -p build-pkg/quivern | grep -q 'NEEDED *libcrypto' ||
  fail "the program needs libcrypto.so: it should have MD5 linked in"

# The files, with their modes and owners, and nothing else.
expected="$(cat <<'LIST'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/quivern
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/quivern/
-rw-r--r-- root/root ./usr/share/doc/quivern/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/quivern/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/quivern.1.gz
LIST
)"
check_contents() {
  local actual
  actual="$(dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k3,3)"
  if [ "$actual" != "$expected" ]; then
    diff -u --label expected --label "$1" <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the contents of $1 differ from the expected list"
  fi
}
check_contents "$deb"
# The same package made with a strict umask: its modes are the same.
(umask 077 && cd build-pkg && cpack -G DEB -B strict-umask >/dev/null)
check_contents "build-pkg/strict-umask/quivern_${version}_${arch}.deb"

# The compressed files decompress to their sources; the changelog parses.
tree="$(mktemp -d "${TMPDIR:-/tmp}/quivern-deb.XXXXXX")"
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
gzip -dc "$tree/usr/share/man/man1/quivern.1.gz" | cmp - quivern.1 ||
  fail "the packaged manual page differs from quivern.1"
gzip -dc "$tree/usr/share/doc/quivern/changelog.gz" > "$tree/changelog"
cmp "$tree/changelog" packaging/changelog ||
  fail "the packaged changelog differs from packaging/changelog"
[ "$(dpkg-parsechangelog -l "$tree/changelog" -S Version)" = "$version" ] ||
  fail "the packaged changelog does not parse"
cmp "$tree/usr/share/doc/quivern/copyright" packaging/copyright ||
  fail "the packaged copyright file differs from packaging/copyright"

# lintian's exit status covers errors only by default; warnings are
# counted here too, from the output.
status=0
report="$(lintian --fail-on error,warning "$deb" 2>&1)" || status=$?
[ -z "$report" ] || echo "$report"
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' <<<"$report"; then
  fail "lintian found errors or warnings in $deb (status $status)"
fi
echo "package.sh: $deb is clean"
