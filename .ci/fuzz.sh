#!/usr/bin/env bash
# Runs the fuzz targets for 60 seconds in all from the starting corpus: the whole
# per-file path with both window sizes, then the file names; any finding
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-clang.sh
bash .ci/install-libcrypto.sh
export FUZZ_BUILD="$PWD/build-fuzz-ci"
rm -rf "$FUZZ_BUILD"
FUZZ_TARGET=fuzz_quivern bash fuzz/run.sh 35
FUZZ_TARGET=fuzz_quivern_w7 bash fuzz/run.sh 15
FUZZ_TARGET=fuzz_names bash fuzz/run.sh 10
