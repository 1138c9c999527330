#!/usr/bin/env bash
# The Windows build: cross-compiles quivern.exe with mingw-w64 and runs the
# end-to-end tests against it under wine. Installs what a fresh machine
# lacks. Run from anywhere; builds in build-win (the .exe) and
# build-win-tests (the Linux test driver).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v x86_64-w64-mingw32-g++ >/dev/null || missing+=(g++-mingw-w64-x86-64)
command -v wine >/dev/null || missing+=(wine)
dpkg -s wine64 >/dev/null 2>&1 || missing+=(wine64)
command -v cmake >/dev/null || missing+=(cmake)
command -v make >/dev/null || missing+=(make)
dpkg -s libgtest-dev >/dev/null 2>&1 || missing+=(libgtest-dev)
dpkg -s rapidjson-dev >/dev/null 2>&1 || missing+=(rapidjson-dev)
dpkg -s libssl-dev >/dev/null 2>&1 || missing+=(libssl-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

rm -rf build-win build-win-tests
cmake --preset mingw
cmake --build --preset mingw

# One wine prefix and one wineserver for the whole run: wine starts fast
# only while its server is up.
export WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/quivern-wine.XXXXXX")"
export WINEDEBUG=-all
export WINEARCH=win64
# Ends this prefix's server and the wine processes it serves, all started
# here, and waits for them to go.
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# The server outlives this script's commands: it must not hold their output.
wineserver -p >/dev/null 2>&1 </dev/null
wineboot -i >/dev/null 2>&1 </dev/null
# Windows does not hide names that begin with a dot (wine does, unless
# told otherwise); hidden files are those with the hidden attribute.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1 </dev/null

cmake -B build-win-tests -DQUIVERN_TEST_WINDOWS= \
      -DQUIVERN_WINE_EXE="$PWD/build-win/quivern.exe"
cmake --build build-win-tests --target quivern_wine_tests --parallel 4
ctest --test-dir build-win-tests -L wine --output-on-failure
