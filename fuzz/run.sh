#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it from the starting corpus:
#   fuzz/run.sh SECONDS [WORKERS]
# FUZZ_TARGET picks the program: fuzz_quivern (the 32768-byte window, the
# default), fuzz_quivern_w7 (a 7-byte window, so that short inputs cross
# window edges) or fuzz_names (the wildcard matcher and the terminal rule). The corpus it grows is kept in fuzz/corpus-run/TARGET/
# (ignored by git) and findings land in fuzz/corpus-run/findings/. Exits
# non-zero when anything was found. FUZZ_BUILD names the build folder
# (default build-fuzz); FUZZ_MAX_LEN the longest input (default 20000, past
# the window's edge, and 4096 for the 7-byte window, whose reads are slow).
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [WORKERS]}
workers=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
target=${FUZZ_TARGET:-fuzz_quivern}
max_len=${FUZZ_MAX_LEN:-20000}
dict="$root/fuzz/quivern.dict"
regressions="$root/fuzz/regressions"
case "$target" in
  fuzz_quivern_w7) max_len=${FUZZ_MAX_LEN:-4096} ;;
  fuzz_names)
    max_len=${FUZZ_MAX_LEN:-256}
    dict="$root/fuzz/names.dict"
    regressions="$root/fuzz/regressions-names" ;;
esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset fuzz -B "$build" >/dev/null)
fi
cmake --build "$build" --parallel "$(nproc)" --target "$target" make_seeds

seeds="$build/fuzz/seeds"
corpus="$root/fuzz/corpus-run/$target"
findings="$root/fuzz/corpus-run/findings"
rm -rf "$seeds"
mkdir -p "$corpus" "$findings"
"$build/fuzz/make_seeds" "$seeds"

# No allocation stacks and a small quarantine keep the target fast and its
# memory flat; a finding is reproduced with fuzz_reproduce for the details.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=64:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
parallel=()
[ "$workers" -gt 1 ] && parallel=(-fork="$workers")
"$build/fuzz/$target" "${parallel[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len="$max_len" -dict="$dict" \
    -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "$seeds" "$regressions"
