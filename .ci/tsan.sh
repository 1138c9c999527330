#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer (clang) in build-tsan and runs
# the tests that use threads: those of the gtest suites whose names begin
# with JobPool (the pool of jobs), ThreadPark (its sleeps and wake-ups) or
# Jobs (runs with --jobs end to end), in
# every build variant. Tests of threads belong in suites so named; the rest
# of the suite runs under the other sanitizers. The first finding fails the
# run.
#
#   QUIVERN_CI_PARALLEL   build and test processes (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-clang.sh
bash .ci/install-libcrypto.sh

parallel=${QUIVERN_CI_PARALLEL:-$(nproc)}
flags="-O1 -g -fsanitize=thread -fno-omit-frame-pointer"
# The runtime is linked by hand, after everything else: its own nothrow
# operator new would otherwise come first and take the place of the one the
# tests' failing allocations put in (the linker keeps the first of two).
rt=$(dirname "$(clang++ -print-file-name=libclang_rt.tsan-x86_64.a)")
link_flags="-fsanitize=thread -fno-sanitize-link-runtime"
runtime="-Wl,--whole-archive $rt/libclang_rt.tsan-x86_64.a $rt/libclang_rt.tsan_cxx-x86_64.a"
runtime+=" -Wl,--no-whole-archive -Wl,--dynamic-list=$rt/libclang_rt.tsan-x86_64.a.syms"
runtime+=" -Wl,--dynamic-list=$rt/libclang_rt.tsan_cxx-x86_64.a.syms"
runtime+=" -Wl,--allow-multiple-definition -lpthread -ldl -lrt -lm"
rm -rf build-tsan
cmake -B build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
      -DCMAKE_CXX_STANDARD_LIBRARIES="$runtime" \
      -DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES=CMAKE_CXX_STANDARD_LIBRARIES
cmake --build build-tsan --parallel "$parallel"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
tests='^(JobPool|Jobs|ThreadPark)[A-Za-z0-9]*\.'
ctest --test-dir build-tsan --output-on-failure --parallel "$parallel" -R "$tests" \
      --no-tests=error
