#!/usr/bin/env bash
# Times quivern against the I/O floor and measures its peak memory.
#
#   bench/run.sh            build Release, make the corpora, measure, report
#
# Settings (environment):
#   BENCH_BUILD   build directory          (default: build-bench in the repo)
#   BENCH_CORPUS  keep the corpora here    (default: a temporary folder,
#                 removed at the end); an existing corpus there is reused
#   BENCH_RUNS    rounds of measurement    (default: 7, at least 5)
#   BENCH_SMALL   files in corpus (a)      (default: 20000)
#
# Every round runs each command once, in turn, so that a slow spell of the
# machine falls on all of them alike; the report gives the median of the
# rounds. Times come from hyperfine where it is installed (it subtracts the
# cost of starting the shell), otherwise from bash's clock. Peak resident
# memory comes from GNU time. Nothing is installed here.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$repo/build-bench}
runs=${BENCH_RUNS:-7}
small_count=${BENCH_SMALL:-20000}
[ "$runs" -ge 5 ] || { echo "BENCH_RUNS must be at least 5" >&2; exit 1; }

have_hyperfine=0
command -v hyperfine >/dev/null && have_hyperfine=1
gnu_time=
for t in /usr/bin/time "$(command -v gtime || true)"; do
    if [ -n "$t" ] && [ -x "$t" ] && "$t" --version 2>&1 | grep -q GNU; then gnu_time=$t; break; fi
done
[ $have_hyperfine = 1 ] ||
    echo "note: hyperfine not found, timing with bash's clock (Debian: apt-get install hyperfine)"
[ -n "$gnu_time" ] ||
    echo "note: GNU time not found, peak memory not measured (Debian: apt-get install time)"

# --- build -----------------------------------------------------------------
echo "building Release in $build"
(cd "$repo" && cmake --preset bench -B "$build" >/dev/null)
targets=(quivern make_corpus)
grep -q '^benchmark_DIR:PATH=.*-NOTFOUND' "$build/CMakeCache.txt" || targets+=(scanner_bench output_bench)
cmake --build "$build" --target "${targets[@]}" >/dev/null
quivern=$build/quivern

# --- corpora ---------------------------------------------------------------
if [ -n "${BENCH_CORPUS:-}" ]; then
    corpus=$BENCH_CORPUS
else
    corpus=$(mktemp -d "${TMPDIR:-/tmp}/quivern-bench.XXXXXX")
    trap 'rm -rf "$corpus"' EXIT
fi
if [ ! -f "$corpus/sizes.txt" ] || [ "$(awk '$1 == "small" { print $2 }' "$corpus/sizes.txt")" != "$small_count" ]; then
    echo "making the corpora in $corpus"
    "$build/bench/make_corpus" "$corpus" "$small_count" >/dev/null
fi
cd "$corpus"
bytes_of() { awk -v f="$1" '$1 == f { print $3 }' sizes.txt; }
files_of() { awk -v f="$1" '$1 == f { print $2 }' sizes.txt; }
cat small/* small100/* large/* patho/* patho4/* >/dev/null   # into the page cache

# --- timing ----------------------------------------------------------------
names=()
commands=()
add() { names+=("$1"); commands+=("$2"); }
add cat_a       "cat small/*.mid"
add quivern_a   "$quivern -h 'small/*.mid'"
add h_b         "$quivern -h 'large/*.mid'"
add dit_b       "$quivern '-*dit' 'large/*.mid'"
# Each pathological file is listed several times in one run (a pattern given
# twice is scanned twice), the large ones 8 times and the quarter-size ones
# 32 times: the same bytes in all, so a scan that is linear in the file size
# takes the same time for both, and the start of the program weighs little.
repeat() { local i out=; for ((i = 0; i < $1; ++i)); do out+=" $2"; done; echo "$out"; }
for f in junk sysex meta; do
    add "${f}_full"     "$quivern -h$(repeat 8 "patho/$f.mid")"
    add "${f}_quarter"  "$quivern -h$(repeat 32 "patho4/$f.mid")"
done

times=$(mktemp)
trap 'rm -f "$times"; [ -n "${BENCH_CORPUS:-}" ] || rm -rf "$corpus"' EXIT

# One round: every command once; appends "name seconds" lines to $times.
round_hyperfine() {
    local args=() i csv
    csv=$(mktemp)
    for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
    hyperfine --runs 1 --style none --export-csv "$csv" "${args[@]}" >/dev/null 2>&1
    awk -F, 'NR > 1 { print $1, $2 }' "$csv" >>"$times"
    rm -f "$csv"
}

round_clock() {
    local i t0 t1
    for i in "${!names[@]}"; do
        t0=$EPOCHREALTIME
        bash -c "${commands[$i]}" >/dev/null 2>&1
        t1=$EPOCHREALTIME
        echo "${names[$i]} $(echo "$t0 $t1" | awk '{ printf "%.6f", $2 - $1 }')" >>"$times"
    done
}

echo "timing: $runs rounds of ${#names[@]} commands"
for ((r = 1; r <= runs; ++r)); do
    if [ $have_hyperfine = 1 ]; then round_hyperfine; else round_clock; fi
done

median() {
    awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
mbps() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / s / 1e6 }'; }

a_bytes=$(bytes_of small)
b_bytes=$(bytes_of large)
cat_a=$(median cat_a)
quivern_a=$(median quivern_a)
h_b=$(median h_b)
dit_b=$(median dit_b)

echo
echo "Medians of $runs interleaved rounds (MB = 10^6 bytes; one core)"
echo
printf '%-44s %9s  %s\n' "measurement" "time" "result"
printf '%-44s %8.3fs  %s\n' "(a) cat, $(files_of small) files, $((a_bytes / 1000000)) MB" "$cat_a" "the I/O floor"
printf '%-44s %8.3fs  %s x cat (target at most 1.3)\n' "(a) quivern -h" "$quivern_a" \
       "$(awk -v q="$quivern_a" -v c="$cat_a" 'BEGIN { printf "%.2f", q / c }')"
printf '%-44s %8.3fs  %s MB/s (target at least 500)\n' \
       "(b) quivern -h, $(files_of large) files, $((b_bytes / 1000000)) MB" "$h_b" "$(mbps "$b_bytes" "$h_b")"
printf '%-44s %8.3fs  %s MB/s (target at least 250)\n' "(b) quivern -*dit" "$dit_b" "$(mbps "$b_bytes" "$dit_b")"
for f in junk sysex meta; do
    full=$(stat -c %s "patho/$f.mid")
    quarter=$(stat -c %s "patho4/$f.mid")
    t_full=$(median "${f}_full")
    t_quarter=$(median "${f}_quarter")
    printf '%-44s %8.3fs  %s MB/s\n' "(c) quivern -h $f.mid, $((full / 1048576)) MiB, 8 times" \
           "$t_full" "$(mbps $((8 * full)) "$t_full")"
    printf '%-44s %8.3fs  %s MB/s (time per byte %s that of the larger file)\n' \
           "(c) quivern -h $f.mid, $((quarter / 1048576)) MiB, 32 times" "$t_quarter" \
           "$(mbps $((32 * quarter)) "$t_quarter")" \
           "$(awk -v a="$t_full" -v b="$t_quarter" -v fa="$full" -v fb="$quarter" \
                'BEGIN { printf "%.2f x", (b / (32 * fb)) / (a / (8 * fa)) }')"
done
echo
echo "(c) what quivern says of the pathological files:"
"$quivern" -h 'patho/*.mid' 2>/dev/null | sed 's/^/    /'

# --- memory ----------------------------------------------------------------
if [ -n "$gnu_time" ]; then
    peak() {   # median of three runs, in KiB
        local i out
        out=$(mktemp)
        for i in 1 2 3; do "$gnu_time" -f %M -o "$out" -a "$@" >/dev/null 2>&1; done
        sort -n "$out" | sed -n 2p
        rm -f "$out"
    }
    echo
    echo "Peak resident memory (GNU time, maximum resident set size; target at most 4096 KiB, the same for 100 and for $(files_of small) files)"
    printf '    %-44s %6s KiB\n' "quivern -h, 100 files" "$(peak "$quivern" -h 'small100/*.mid')"
    printf '    %-44s %6s KiB\n' "quivern -h, $(files_of small) files" "$(peak "$quivern" -h 'small/*.mid')"
    printf '    %-44s %6s KiB\n' "quivern -*dit, 100 files" "$(peak "$quivern" -*dit 'small100/*.mid')"
    printf '    %-44s %6s KiB\n' "quivern -*dit, $(files_of small) files" "$(peak "$quivern" -*dit 'small/*.mid')"
    printf '    %-44s %6s KiB\n' "quivern -h, $(files_of large) large files" "$(peak "$quivern" -h 'large/*.mid')"
    printf '    %-44s %6s KiB\n' "quivern -*dit, $(files_of large) large files" "$(peak "$quivern" -*dit 'large/*.mid')"
    printf '    %-44s %6s KiB\n' "cat, 100 files (for scale)" "$(peak sh -c 'cat small100/*.mid')"
fi

# --- the scanner alone -----------------------------------------------------
if [ -x "$build/bench/scanner_bench" ]; then
    echo
    echo "The reader and the scanner over 8 MB files in memory (Google Benchmark):"
    "$build/bench/scanner_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
        grep _median | sed 's/^/    /'
else
    echo
    echo "note: scanner_bench not built (Debian: apt-get install libbenchmark-dev)"
fi
if [ -x "$build/bench/output_bench" ]; then
    echo
    echo "Annotation lines kept and printed, 75 characters each (Google Benchmark):"
    "$build/bench/output_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
        grep _median | sed 's/^/    /'
fi
