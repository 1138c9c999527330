#!/usr/bin/env bash
# Runs the fuzz target for 60 seconds from the seed corpus, with both window
# sizes in turn; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-clang.sh
export FUZZ_BUILD="$PWD/build-fuzz-ci"
rm -rf "$FUZZ_BUILD"
FUZZ_TARGET=fuzz_quivern bash fuzz/run.sh 40
FUZZ_TARGET=fuzz_quivern_w7 bash fuzz/run.sh 20
