#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and runs it; the first finding fails
# the run, and a leak fails it at exit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-clang.sh
bash .ci/install-libcrypto.sh

rm -rf build-asan
cmake --preset sanitizers
cmake --build --preset sanitizers --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset sanitizers --parallel "$(nproc)"
