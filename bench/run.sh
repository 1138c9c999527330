#!/usr/bin/env bash
# Times quivern against the I/O floor, against an earlier build of it and
# over several jobs, and measures its peak memory, the system calls it makes
# per file and the main thread's share of its processor time. The report
# is a Markdown table, ready for the README.
#
#   bench/run.sh            build Release, make the corpora, measure, report
#
# Settings (environment):
#   BENCH_BUILD     build directory          (default: build-bench in the repo)
#   BENCH_CORPUS    keep the corpora here    (default: a temporary folder,
#                   removed at the end); an existing corpus there is reused
#                   when it has every folder, otherwise made again
#   BENCH_RUNS      rounds of measurement    (default: 7, at least 5)
#   BENCH_SMALL     files in corpus (a)      (default: 20000)
#   BENCH_TREE      files in the tree corpus (d), flat in one folder and
#                   nested in 10 x 10 folders (default: 100000; 0: none)
#   BENCH_BASELINE  the quivern binary of an earlier version: timed in the
#                   same rounds as this build and measured beside it, so
#                   the report shows before and after from one run
#   BENCH_BASELINE_SCANNER  that version's scanner_bench (default:
#                   bench/scanner_bench beside BENCH_BASELINE, if there)
#   BENCH_COLD      0 leaves out the runs with the files evicted from the
#                   page cache (default: 1)
#
# Every round runs each command once, in turn, so that a slow spell of the
# machine falls on all of them alike; the report gives the median of the
# rounds. Times come from hyperfine where it is installed (it subtracts the
# cost of starting the shell), otherwise from bash's clock. Before every
# round the corpora are read into the page cache; the cold commands come
# last in the round, each after bench/evict has dropped the 20,000 small
# files from the cache (posix_fadvise, no privileges needed). Peak resident
# memory comes from GNU time. The tree corpus (d) is timed against
# bench/floor (one thread that walks the tree and opens, reads and closes
# every file, nothing else), its cold rows after its files are evicted.
# System calls are counted after the rounds, in one run each, by perf's
# system-call tracepoints (or strace -c -f where perf cannot); the main
# thread's processor time by bench/main_share. Nothing is installed here.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$repo/build-bench}
runs=${BENCH_RUNS:-7}
small_count=${BENCH_SMALL:-20000}
tree_count=${BENCH_TREE:-100000}
baseline=${BENCH_BASELINE:-}
cold=${BENCH_COLD:-1}
[ "$runs" -ge 5 ] || { echo "BENCH_RUNS must be at least 5" >&2; exit 1; }
if [ -n "$baseline" ]; then
    baseline=$(cd "$(dirname "$baseline")" && pwd)/$(basename "$baseline")
    [ -x "$baseline" ] || { echo "BENCH_BASELINE: $baseline is not a program" >&2; exit 1; }
    baseline_scanner=${BENCH_BASELINE_SCANNER:-$(dirname "$baseline")/bench/scanner_bench}
    [ -x "$baseline_scanner" ] || baseline_scanner=
else
    baseline_scanner=
fi
cores=$(nproc)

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
targets=(quivern make_corpus evict floor main_share)
grep -q '^benchmark_DIR:PATH=.*-NOTFOUND' "$build/CMakeCache.txt" || targets+=(scanner_bench output_bench)
cmake --build "$build" --parallel "$((cores < 8 ? cores : 8))" --target "${targets[@]}" >/dev/null
quivern=$build/quivern
evict=$build/bench/evict

# --- corpora ---------------------------------------------------------------
if [ -n "${BENCH_CORPUS:-}" ]; then
    corpus=$BENCH_CORPUS
else
    corpus=$(mktemp -d "${TMPDIR:-/tmp}/quivern-bench.XXXXXX")
    trap 'rm -rf "$corpus"' EXIT
fi
corpus_ready() {
    [ -f "$corpus/sizes.txt" ] &&
        [ "$(awk '$1 == "small" { print $2 }' "$corpus/sizes.txt")" = "$small_count" ] &&
        { [ "$tree_count" = 0 ] ||
          [ "$(awk '$1 == "flat" { print $2 }' "$corpus/sizes.txt")" = "$tree_count" ]; } &&
        grep -q '^texts ' "$corpus/sizes.txt" && grep -q '^tempos ' "$corpus/sizes.txt" &&
        grep -q '^dense32 ' "$corpus/sizes.txt"
}
if ! corpus_ready; then
    echo "making the corpora in $corpus"
    "$build/bench/make_corpus" "$corpus" "$small_count" 40 "$tree_count" >/dev/null
fi
cd "$corpus"
bytes_of() { awk -v f="$1" '$1 == f { print $3 }' sizes.txt; }
files_of() { awk -v f="$1" '$1 == f { print $2 }' sizes.txt; }
warm_cache() {
    cat small/* small100/* large/* dense32/* patho/* patho4/* texts/* >/dev/null
    # The tree's files are links to the flat ones: one read warms both.
    [ "$tree_count" = 0 ] || { find flat -type f -exec cat {} + >/dev/null; find tree >/dev/null; }
}

if [ "$cold" = 1 ]; then
    warm_cache
    if ! "$evict" small/s00000.mid 2>/dev/null; then
        echo "note: this system cannot drop files from the page cache; no cold runs"
        cold=0
    fi
fi

# --- timing ----------------------------------------------------------------
names=()
commands=()
prepares=()
# add NAME COMMAND [PREPARE]: PREPARE runs before COMMAND, untimed.
add() { names+=("$1"); commands+=("$2"); prepares+=("${3:-:}"); }
[ -z "$baseline" ] || add base_a "$baseline -h 'small/*.mid'"
add cat_a       "cat small/*.mid"
add quivern_a   "$quivern -h 'small/*.mid'"
[ -z "$baseline" ] || add base_h_b "$baseline -h 'large/*.mid'"
add h_b         "$quivern -h 'large/*.mid'"
[ -z "$baseline" ] || add base_dit_b "$baseline '-*dit' 'large/*.mid'"
add dit_b       "$quivern '-*dit' 'large/*.mid'"
# The same event mix in one file of 32 MiB.
[ -z "$baseline" ] || add base_dit_m "$baseline '-*dit' dense32/dense32.mid"
add dit_m       "$quivern '-*dit' dense32/dense32.mid"
[ -z "$baseline" ] || add base_json_b "$baseline --json 'large/*.mid'"
add json_b      "$quivern --json 'large/*.mid'"
add csv_b       "$quivern --csv 'large/*.mid'"
add json_a      "$quivern --json 'small/*.mid'"
add csv_a       "$quivern --csv 'small/*.mid'"
# Five million one-letter texts: what the choice of the texts' encoding
# costs per text.
[ -z "$baseline" ] || add base_json_t "$baseline --json texts/texts.mid"
add json_t      "$quivern --json texts/texts.mid"
add dup_a       "$quivern --duplicates 'small/*.mid'"
add dup_bytes_a "$quivern --duplicates=bytes 'small/*.mid'"
# Jobs: 1, 2, 4, 8 and every core.
mapfile -t job_counts < <(printf '%s\n' 1 2 4 8 "$cores" | sort -n -u)
for n in "${job_counts[@]}"; do
    add "jobs${n}_a" "$quivern -h --jobs=$n 'small/*.mid'"
done
# The tree corpus (d): the floor, cat (through find, which hands it many
# files a call) and quivern, the flat folder by a pattern and the nested
# tree by a recursive walk, with one job and with one per core; the flat
# folder also with 2, 4 and 8 jobs, for the curve.
floor=$build/bench/floor
if [ "$tree_count" != 0 ]; then
    for t in flat tree; do
        pattern="'$t/*.mid'"
        [ $t = flat ] || pattern="--recursive $pattern"
        add "floor_$t" "$floor $t"
        add "cat_$t" "find $t -type f -exec cat {} +"
        for n in 1 "$cores"; do
            [ -z "$baseline" ] || add "base${n}_$t" "$baseline -h --jobs=$n $pattern"
            add "q${n}_$t" "$quivern -h --jobs=$n $pattern"
        done
    done
    for n in 2 4 8; do
        [ "$n" -lt "$cores" ] && add "q${n}_flat" "$quivern -h --jobs=$n 'flat/*.mid'"
    done
fi
# Each pathological file is listed several times in one run (a pattern given
# twice is scanned twice), the large ones 8 times and the quarter-size ones
# 32 times: the same bytes in all, so a scan that is linear in the file size
# takes the same time for both, and the start of the program weighs little.
repeat() { local i out=; for ((i = 0; i < $1; ++i)); do out+=" $2"; done; echo "$out"; }
for f in junk sysex meta; do
    add "${f}_full"     "$quivern -h$(repeat 8 "patho/$f.mid")"
    add "${f}_quarter"  "$quivern -h$(repeat 32 "patho4/$f.mid")"
done
# Cold: last in the round, each after the small files are evicted.
if [ "$cold" = 1 ]; then
    evict_small="$evict small/*.mid"
    add cat_cold "cat small/*.mid" "$evict_small"
    [ -z "$baseline" ] || add base_cold "$baseline -h 'small/*.mid'" "$evict_small"
    for n in "${job_counts[@]}"; do
        add "jobs${n}_cold" "$quivern -h --jobs=$n 'small/*.mid'" "$evict_small"
    done
    if [ "$tree_count" != 0 ]; then
        evict_tree="find flat -type f -exec $evict {} +"
        for t in flat tree; do
            pattern="'$t/*.mid'"
            [ $t = flat ] || pattern="--recursive $pattern"
            add "floor_${t}_cold" "$floor $t" "$evict_tree"
            add "cat_${t}_cold" "find $t -type f -exec cat {} +" "$evict_tree"
            for n in 1 "$cores"; do
                [ -z "$baseline" ] || add "base${n}_${t}_cold" "$baseline -h --jobs=$n $pattern" "$evict_tree"
                add "q${n}_${t}_cold" "$quivern -h --jobs=$n $pattern" "$evict_tree"
            done
        done
    fi
fi

times=$(mktemp)
trap 'rm -f "$times"; [ -n "${BENCH_CORPUS:-}" ] || rm -rf "$corpus"' EXIT

# One round: every command once; appends "name seconds" lines to $times.
round_hyperfine() {
    local args=() i csv
    csv=$(mktemp)
    for i in "${!names[@]}"; do args+=(--prepare "${prepares[$i]}"); done
    for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
    hyperfine --runs 1 --style none --export-csv "$csv" "${args[@]}" >/dev/null 2>&1
    awk -F, 'NR > 1 { print $1, $2 }' "$csv" >>"$times"
    rm -f "$csv"
}

round_clock() {
    local i t0 t1
    for i in "${!names[@]}"; do
        bash -c "${prepares[$i]}" >/dev/null 2>&1
        t0=$EPOCHREALTIME
        bash -c "${commands[$i]}" >/dev/null 2>&1
        t1=$EPOCHREALTIME
        echo "${names[$i]} $(echo "$t0 $t1" | awk '{ printf "%.6f", $2 - $1 }')" >>"$times"
    done
}

load_now() { awk '{ print $1 }' /proc/loadavg 2>/dev/null || uptime | sed 's/.*average[s]*: //; s/,.*//'; }
load_before=$(load_now)
started=$(date '+%Y-%m-%d %H:%M %Z')
echo "timing: $runs rounds of ${#names[@]} commands"
for ((r = 1; r <= runs; ++r)); do
    warm_cache
    if [ $have_hyperfine = 1 ]; then round_hyperfine; else round_clock; fi
done
load_after=$(load_now)
warm_cache

median() {
    awk -v n="$1" '$1 == n { print $2 }' "$times" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# paired A B: A's time over B's in each round, as the median of the rounds
# and its quartiles. The two run one after the other in every round, so a
# slow spell of the machine falls on both of a pair, where the medians of
# the two times may each come from a different spell.
paired() {
    paste -d ' ' <(awk -v n="$1" '$1 == n { print $2 }' "$times") \
                 <(awk -v n="$2" '$1 == n { print $2 }' "$times") |
        awk '{ print $1 / $2 }' | sort -g |
        awk '{ v[NR] = $1 }
             END { printf "%.3f (quartiles %.3f to %.3f)", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2,
                          v[int((NR + 3) / 4)], v[int((3 * NR + 1) / 4)] }'
}
calc() { awk "BEGIN { $1 }"; }
mb() { calc "printf \"%.0f\", $1 / 1e6"; }
commas() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }
mbps() { calc "printf \"%.0f\", $1 / $2 / 1e6"; }
secs() { calc "printf \"%.3f s\", $1"; }
ratio() { calc "printf \"%.2f\", $1 / $2"; }
# verdict CONDITION: "met" or "**missed**", CONDITION in awk.
verdict() { calc "print (($1) ? \"met\" : \"**missed**\")"; }
row() { printf '| %s | %s | %s | %s | %s |\n' "$@"; }
change() { calc "printf \"%+.1f%%\", ($2 / $1 - 1) * 100"; }   # time before, now

a_bytes=$(bytes_of small)
b_bytes=$(bytes_of large)
small_files=$(commas "$(files_of small)")
large_files=$(files_of large)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)

echo
echo "Medians of $runs interleaved rounds, $started, on $cores cores${cpu:+ ($cpu)};"
echo "load average $load_before at the start, $load_after at the end. Warm: the files"
echo "are in the page cache. One job unless --jobs says otherwise. MB = 10^6 bytes."
if [ -n "$baseline" ]; then
    version=$({ "$baseline" -h </dev/null 2>&1 || true; } | grep -m1 -o 'v[0-9][0-9.]*' || true)
    echo "Before: $baseline${version:+ ($version)}."
fi
echo
row measurement before now result target
row --- --- --- --- ---

cat_a=$(median cat_a)
quivern_a=$(median quivern_a)
h_b=$(median h_b)
dit_b=$(median dit_b)
json_b=$(median json_b)

row "(a) \`cat\`, $small_files files, $(mb "$a_bytes") MB" "" "$(secs "$cat_a")" "the I/O floor" ""
if [ -n "$baseline" ]; then
    base_a=$(median base_a)
    row "(a) \`quivern -h\`" "$(secs "$base_a")" "$(secs "$quivern_a")" \
        "$(ratio "$quivern_a" "$cat_a") x \`cat\` (before $(ratio "$base_a" "$cat_a") x)" \
        "at most 1.3 x: $(verdict "$quivern_a <= 1.3 * $cat_a")"
else
    row "(a) \`quivern -h\`" "" "$(secs "$quivern_a")" "$(ratio "$quivern_a" "$cat_a") x \`cat\`" \
        "at most 1.3 x: $(verdict "$quivern_a <= 1.3 * $cat_a")"
fi
# rate_row LABEL BASELINE_NAME TIME TARGET_MBPS
rate_row() {
    local label=$1 base=$2 t=$3 target=$4 result goal
    result="$(mbps "$b_bytes" "$t") MB/s"
    goal="at least $target MB/s: $(verdict "$b_bytes / $t / 1e6 >= $target")"
    if [ -n "$baseline" ] && [ -n "$base" ]; then
        local tb
        tb=$(median "$base")
        result+=" (before $(mbps "$b_bytes" "$tb") MB/s; time $(change "$tb" "$t"))"
        goal+="; within 3% of before: $(verdict "$t <= 1.03 * $tb")"
        row "$label" "$(secs "$tb")" "$(secs "$t")" "$result" "$goal"
    else
        row "$label" "" "$(secs "$t")" "$result" "$goal"
    fi
}
rate_row "(b) \`quivern -h\`, $large_files files, $(mb "$b_bytes") MB" base_h_b "$h_b" 500
rate_row "(b) \`quivern -*dit\`" base_dit_b "$dit_b" 500
b_all=$b_bytes
b_bytes=$(bytes_of dense32)
rate_row "(b) \`quivern -*dit\`, one file of $(mb "$b_bytes") MB" base_dit_m "$(median dit_m)" 500
b_bytes=$b_all
json_before=
[ -z "$baseline" ] || json_before=$(secs "$(median base_json_b)")
row "(b) \`quivern --json\`" "$json_before" "$(secs "$json_b")" \
    "$(mbps "$b_bytes" "$json_b") MB/s, $(ratio "$json_b" "$dit_b") x the time of \`-*dit\`; round by round $(paired json_b dit_b) x" \
    "at least 300 MB/s: $(verdict "$b_bytes / $json_b / 1e6 >= 300")"
# The duplicates report against the records of the same files: the same
# scan, with a key and a path kept per file in place of a record written.
json_a=$(median json_a)
for d in dup_a dup_bytes_a; do
    t=$(median "$d")
    label="--duplicates"
    [ "$d" = dup_a ] || label="--duplicates=bytes"
    row "(a) \`quivern $label\`" "" "$(secs "$t")" \
        "$(ratio "$t" "$json_a") x \`--json\`; round by round $(paired "$d" json_a) x" \
        "at most 1.3 x \`--json\`: $(verdict "$t <= 1.3 * $json_a")"
done

csv_b=$(median csv_b)
json_a=$(median json_a)
csv_a=$(median csv_a)
json_t=$(median json_t)
if [ -n "$baseline" ]; then
    base_json_b=$(median base_json_b)
    row "(b) \`quivern --json\` against before" "$(secs "$base_json_b")" "$(secs "$json_b")" \
        "time $(change "$base_json_b" "$json_b"); round by round $(paired json_b base_json_b) x" \
        "within 3% of before: $(verdict "$json_b <= 1.03 * $base_json_b")"
fi
row "(b) \`quivern --csv\`" "" "$(secs "$csv_b")" \
    "$(mbps "$b_bytes" "$csv_b") MB/s; round by round $(paired csv_b json_b) x the time of \`--json\`" \
    "no slower than \`--json\`: $(verdict "$csv_b <= $json_b")"
row "(a) \`quivern --json\`" "" "$(secs "$json_a")" "$(ratio "$json_a" "$cat_a") x \`cat\`" ""
row "(a) \`quivern --csv\`" "" "$(secs "$csv_a")" \
    "$(ratio "$csv_a" "$cat_a") x \`cat\`; round by round $(paired csv_a json_a) x the time of \`--json\`" \
    "no slower than \`--json\`: $(verdict "$csv_a <= $json_a")"
t_what="(t) \`quivern --json\`, $(mb "$(bytes_of texts)") MB of one-letter text events"
if [ -n "$baseline" ]; then
    base_json_t=$(median base_json_t)
    row "$t_what" "$(secs "$base_json_t")" "$(secs "$json_t")" \
        "time $(change "$base_json_t" "$json_t"); round by round $(paired json_t base_json_t) x" \
        "within 3% of before: $(verdict "$json_t <= 1.03 * $base_json_t")"
else
    row "$t_what" "" "$(secs "$json_t")" "" ""
fi

jobs1_a=$(median jobs1_a)
for n in "${job_counts[@]}"; do
    t=$(median "jobs${n}_a")
    goal=
    if [ "$cores" -ge 8 ] && [ "$n" = 8 ]; then
        goal="at least 4 x: $(verdict "$jobs1_a >= 4 * $t")"
    elif [ "$cores" -lt 8 ] && [ "$n" != 1 ]; then
        goal="no slower than one job: $(verdict "$t <= 1.03 * $jobs1_a")"
    fi
    row "(a) \`quivern -h --jobs=$n\`, warm" "" "$(secs "$t")" \
        "$(ratio "$jobs1_a" "$t") x as fast as one job, $(ratio "$t" "$cat_a") x \`cat\`" "$goal"
done
if [ "$cold" = 1 ]; then
    cat_cold=$(median cat_cold)
    row "(a) \`cat\`, evicted" "" "$(secs "$cat_cold")" "the I/O floor, cold" ""
    jobs1_cold=$(median jobs1_cold)
    for n in "${job_counts[@]}"; do
        t=$(median "jobs${n}_cold")
        before= goal=
        if [ "$n" = 1 ] && [ -n "$baseline" ]; then before=$(secs "$(median base_cold)"); fi
        if [ "$cores" -ge 8 ] && [ "$n" = 8 ]; then
            goal="at most 0.5 x \`cat\`: $(verdict "$t <= 0.5 * $cat_cold")"
        elif [ "$cores" -lt 8 ] && [ "$n" != 1 ]; then
            goal="no slower than one job: $(verdict "$t <= 1.03 * $jobs1_cold")"
        fi
        row "(a) \`quivern -h --jobs=$n\`, evicted" "$before" "$(secs "$t")" \
            "$(ratio "$t" "$cat_cold") x \`cat\`, $(ratio "$jobs1_cold" "$t") x as fast as one job" "$goal"
    done
fi

# The tree corpus (d): each row against the floor of the same round.
tree_rows() {   # FOLDER LABEL SUFFIX ("" warm, "_cold")
    local t=$1 label=$2 sfx=$3 fl ct t1 n tn before goal result
    fl=$(median "floor_$t$sfx")
    ct=$(median "cat_$t$sfx")
    t1=$(median "q1_$t$sfx")
    row "(d) floor, $label" "" "$(secs "$fl")" "one thread: walk, open, read, close" ""
    row "(d) \`cat\` (by \`find -exec\`), $label" "" "$(secs "$ct")" "$(ratio "$ct" "$fl") x the floor" ""
    for n in 1 "$cores"; do
        tn=$(median "q${n}_$t$sfx")
        before= goal=
        result="$(ratio "$tn" "$fl") x the floor, $(ratio "$tn" "$ct") x \`cat\`"
        [ "$n" = 1 ] || result+=", $(ratio "$t1" "$tn") x as fast as one job"
        if [ -n "$baseline" ]; then
            local tb
            tb=$(median "base${n}_$t$sfx")
            before=$(secs "$tb")
            result+=" (before $(ratio "$tb" "$fl") x the floor; round by round $(paired "q${n}_$t$sfx" "base${n}_$t$sfx") x before)"
            [ "$n" != 1 ] || [ -n "$sfx" ] || goal="at most 0.9 x before: $(verdict "$tn <= 0.9 * $tb")"
        fi
        if [ "$n" != 1 ] && [ "$cores" -ge 8 ]; then
            if [ -z "$sfx" ]; then
                goal="at most 0.5 x the floor: $(verdict "$tn <= 0.5 * $fl"); at least 5 x one job: $(verdict "$t1 >= 5 * $tn")"
            else
                goal="at most 0.25 x \`cat\`: $(verdict "$tn <= 0.25 * $ct")"
            fi
        fi
        row "(d) \`quivern -h --jobs=$n\`, $label" "$before" "$(secs "$tn")" "$result" "$goal"
    done
}
if [ "$tree_count" != 0 ]; then
    tree_files=$(commas "$tree_count")
    tree_mb=$(mb "$(bytes_of flat)")
    tree_rows flat "$tree_files files ($tree_mb MB) in one folder, warm" ""
    tree_rows tree "$tree_files files in 10 x 10 folders (\`--recursive\`), warm" ""
    curve="1: $(secs "$(median q1_flat)")"
    for n in 2 4 8 "$cores"; do
        if [ "$n" = "$cores" ] || [ "$n" -lt "$cores" ]; then
            curve+="; $n: $(ratio "$(median q1_flat)" "$(median "q${n}_flat")") x"
        fi
    done
    row "(d) speed-up over one job, one folder, warm" "" "" "$curve" ""
    if [ "$cold" = 1 ]; then
        tree_rows flat "$tree_files files in one folder, evicted" _cold
        tree_rows tree "$tree_files files in 10 x 10 folders, evicted" _cold
    fi
fi

for f in junk sysex meta; do
    case $f in
        junk) what="no status" ;;
        sysex) what="runaway system exclusive" ;;
        meta) what="meta event" ;;
    esac
    full=$(stat -c %s "patho/$f.mid")
    quarter=$(stat -c %s "patho4/$f.mid")
    t_full=$(median "${f}_full")
    t_quarter=$(median "${f}_quarter")
    row "(c) $what, $((full / 1048576)) MiB, 8 times" "" "$(secs "$t_full")" \
        "$(mbps $((8 * full)) "$t_full") MB/s" \
        "at least 300 MB/s: $(verdict "8 * $full / $t_full / 1e6 >= 300")"
    row "(c) $what, $((quarter / 1048576)) MiB, 32 times" "" "$(secs "$t_quarter")" \
        "$(mbps $((32 * quarter)) "$t_quarter") MB/s; time per byte $(calc "printf \"%.2f\", ($t_quarter / (32 * $quarter)) / ($t_full / (8 * $full))") x the larger file's" \
        "the same per byte"
done

# --- system calls and the main thread ---------------------------------------
# Counted in one run each over the tree corpus, after the timing rounds:
# every system call of the process and its threads, and the futex calls
# among them (the wake-ups and waits of the threads), per file.
calls_tool=
if perf stat -e raw_syscalls:sys_enter -e syscalls:sys_enter_futex true >/dev/null 2>&1; then
    calls_tool=perf
elif command -v strace >/dev/null; then
    calls_tool=strace
fi
count_calls() {   # PROGRAM ARGS...: prints "CALLS FUTEX"
    local out
    out=$(mktemp)
    if [ "$calls_tool" = perf ]; then
        perf stat -x, -o "$out" -e raw_syscalls:sys_enter -e syscalls:sys_enter_futex "$@" >/dev/null 2>&1 || true
        awk -F, '$3 ~ /raw_syscalls:sys_enter/ { c = $1 } $3 ~ /sys_enter_futex/ { f = $1 }
                 END { print c + 0, f + 0 }' "$out"
    else
        strace -c -f -o "$out" "$@" >/dev/null 2>&1 || true
        awk '$NF == "total" { c = $4 } $NF == "futex" { f = $4 } END { print c + 0, f + 0 }' "$out"
    fi
    rm -f "$out"
}
per_file() { calc "printf \"%.2f\", $1 / $tree_count"; }
calls_row() {   # LABEL TARGET(calls per file, or "") ARGUMENTS...
    local label=$1 target=$2 now before= goal= c f
    shift 2
    read -r c f < <(count_calls "$quivern" "$@")
    now="$(per_file "$c") calls, $(per_file "$f") futex"
    if [ -n "$baseline" ]; then
        local bc bf
        read -r bc bf < <(count_calls "$baseline" "$@")
        before="$(per_file "$bc") calls, $(per_file "$bf") futex"
    fi
    [ -z "$target" ] || goal="$target"
    case $target in
        calls*) goal="at most ${target#calls } calls a file: $(verdict "$c <= ${target#calls } * $tree_count")" ;;
        futex*) goal="at most ${target#futex } futex calls a file: $(verdict "$f <= ${target#futex } * $tree_count")" ;;
    esac
    row "system calls per file, $label" "$before" "$now" "" "$goal"
}
# main_row LABEL ARGUMENTS...: the main thread's processor time against the
# wall time and against the whole process's, the median of three runs.
main_row() {
    local label=$1 now before=
    shift
    main_share() {
        local out
        out=$(mktemp)
        for _ in 1 2 3; do
            MAIN_SHARE_OUT=$out LD_PRELOAD=$build/bench/main_share.so "$@" >/dev/null 2>&1 || true
        done
        awk '{ print $8, $10 }' "$out" | sort -g | sed -n 2p |
            awk '{ printf "busy %.0f%% of the wall time, %.0f%% of the process", $1 * 100, $2 * 100 }'
        rm -f "$out"
    }
    now=$(main_share "$quivern" "$@")
    [ -z "$baseline" ] || before=$(main_share "$baseline" "$@")
    row "main thread, $label" "$before" "$now" "" ""
}
if [ "$tree_count" != 0 ]; then
    list0=$(mktemp)
    find flat -type f -print0 >"$list0"
    ten=()
    for d in 0 1 2 3 4 5 6 7 8 9; do ten+=("flat/t0$d*"); done
    if [ -n "$calls_tool" ]; then
        calls_row "one pattern, 1 job ($calls_tool)" "calls 4.1" -h 'flat/*.mid'
        calls_row "ten patterns, 1 job" "calls 4.1" -h "${ten[@]}"
        calls_row "\`--files0-from\`, 1 job" "calls 4.1" -h --files0-from="$list0"
        calls_row "\`--recursive\`, 100 folders, 1 job" "" -h --recursive 'tree/*.mid'
        calls_row "one pattern, --jobs=$cores" "futex 0.3" -h --jobs="$cores" 'flat/*.mid'
        calls_row "\`--recursive\`, --jobs=$cores" "futex 0.3" -h --jobs="$cores" --recursive 'tree/*.mid'
    else
        echo "note: neither perf nor strace found, system calls not counted"
    fi
    main_row "one folder, 1 job" -h 'flat/*.mid'
    main_row "one folder, --jobs=$cores" -h --jobs="$cores" 'flat/*.mid'
    main_row "\`--files0-from\`, --jobs=$cores" -h --jobs="$cores" --files0-from="$list0"
    rm -f "$list0"
fi

# --- memory ----------------------------------------------------------------
if [ -n "$gnu_time" ]; then
    peak() {   # median of three runs, in KiB
        local i out
        out=$(mktemp)
        for i in 1 2 3; do "$gnu_time" -f %M -o "$out" -a "$@" >/dev/null 2>&1 || true; done
        grep -E '^[0-9]+$' "$out" | sort -n | sed -n 2p
        rm -f "$out"
    }
    # mem_row LABEL TARGET CONDITION-ON-KIB ARGUMENTS...: peak memory of
    # quivern ARGUMENTS, and of the baseline beside it unless they ask for
    # jobs (which it may not know).
    mem_row() {
        local label=$1 target=$2 cond=$3 now before= goal=
        shift 3
        now=$(peak "$quivern" "$@")
        if [ -n "$baseline" ] && [[ " $* " != *" --jobs="* ]]; then before="$(peak "$baseline" "$@") KiB"; fi
        [ -z "$target" ] || goal="$target: $(verdict "${cond//KIB/$now}")"
        row "peak memory, $label" "$before" "$now KiB" "" "$goal"
    }
    texts_mb=$(mb "$(bytes_of texts)")
    mem_row "\`quivern -h\`, 100 files" "at most 4096 KiB" "KIB <= 4096" -h 'small100/*.mid'
    mem_row "\`quivern -h\`, $small_files files" "" "" -h 'small/*.mid'
    mem_row "\`quivern -*dit\`, 100 files" "" "" '-*dit' 'small100/*.mid'
    mem_row "\`quivern -*dit\`, $small_files files" "" "" '-*dit' 'small/*.mid'
    mem_row "\`quivern -h\`, $large_files large files" "" "" -h 'large/*.mid'
    mem_row "\`quivern -*dit\`, $large_files large files" "" "" '-*dit' 'large/*.mid'
    mem_row "\`quivern -*\`, $texts_mb MB of one-letter text events" "under 32 MiB" "KIB < 32768" \
        '-*' texts/texts.mid
    mem_row "\`quivern -* --jobs=8\`, the same file" "under 32 MiB" "KIB < 32768" \
        '-*' --jobs=8 texts/texts.mid
    # shellcheck disable=SC2046
    mem_row "\`quivern -* --jobs=8\`, the same file 8 times" "" "" \
        '-*' --jobs=8 $(repeat 8 texts/texts.mid)
    row "peak memory, \`quivern --json\`, the text-event file" "" "$(peak "$quivern" --json texts/texts.mid) KiB" "" ""
    tempos_mb=$(mb "$(( $(bytes_of tempos) / 8 ))")
    mem_row "\`quivern --json\`, $tempos_mb MB of Set Tempo events" "under 32 MiB" "KIB < 32768" \
        --json tempos/tempos0.mid
    mem_row "\`quivern --json --jobs=8\`, that file 8 times" "under 32 MiB" "KIB < 32768" \
        --json --jobs=8 'tempos/*.mid'
    path_kib=$(( ($(stat -c %s long-path.list) + 1023) / 1024 ))
    mem_row "\`quivern --json --files0-from\`, one path of $path_kib KiB" \
        "within 3 x the path" "KIB <= 3 * $path_kib" --json --files0-from=long-path.list
    row "peak memory, \`quivern --json\`, $large_files large files" "" "$(peak "$quivern" --json 'large/*.mid') KiB" "" ""
    row "peak memory, \`quivern --duplicates\`, $small_files files" "" "$(peak "$quivern" --duplicates 'small/*.mid') KiB" "" ""
    row "peak memory, \`cat\`, 100 files (for scale)" "" "$(peak sh -c 'cat small100/*.mid') KiB" "" ""
fi

# --- the scanner alone -----------------------------------------------------
# The earlier version's program and this one run in turn, five times each
# with 5 repetitions; a figure is the median of the five runs' medians.
gbench_medians() {   # PROGRAM OUT: appends "name real_time unit bytes_per_second"
    "$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
         --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $3, $5, $6 }' >>"$2"
}
# gbench_pick FILE NAME: the middle line of NAME's, by time.
gbench_pick() {
    awk -v n="$2" '$1 == n' "$1" | sort -k2 -g | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'
}
gbench_rows() {   # LABEL-PREFIX BASELINE-PROGRAM PROGRAM
    local prefix=$1 before=$2 now=$3 out_before out_now r name
    out_before=$(mktemp)
    out_now=$(mktemp)
    for r in 1 2 3 4 5; do
        [ -z "$before" ] || gbench_medians "$before" "$out_before"
        gbench_medians "$now" "$out_now"
    done
    for name in $(awk '{ print $1 }' "$out_now" | awk '!seen[$0]++'); do
        local a b result
        b=$(gbench_pick "$out_now" "$name")
        result=$(echo "$b" | awk '$4 != "" { printf "%.0f MB/s", $4 / 1e6 }')
        if [ -n "$before" ] && [ -n "$(awk -v n="$name" '$1 == n' "$out_before")" ]; then
            a=$(gbench_pick "$out_before" "$name")
            local ta tb
            ta=$(echo "$a" | awk '{ print $2 }')
            tb=$(echo "$b" | awk '{ print $2 }')
            result+=" (before $(echo "$a" | awk '$4 != "" { printf "%.0f MB/s", $4 / 1e6 }'); time $(change "$ta" "$tb"))"
            row "$prefix \`$name\`" "$(echo "$a" | awk '{ printf "%.2f %s", $2, $3 }')" \
                "$(echo "$b" | awk '{ printf "%.2f %s", $2, $3 }')" "$result" ""
        else
            row "$prefix \`$name\`" "" "$(echo "$b" | awk '{ printf "%.2f %s", $2, $3 }')" "$result" ""
        fi
    done
    rm -f "$out_before" "$out_now"
}
if [ -x "$build/bench/scanner_bench" ]; then
    gbench_rows "scanner_bench:" "$baseline_scanner" "$build/bench/scanner_bench"
else
    echo
    echo "note: scanner_bench not built (Debian: apt-get install libbenchmark-dev)"
fi
if [ -x "$build/bench/output_bench" ]; then
    gbench_rows "output_bench:" "" "$build/bench/output_bench"
fi
echo
echo "load average at the end: $(load_now)"

echo
echo "(c) what quivern says of the pathological files:"
"$quivern" -h 'patho/*.mid' 2>/dev/null | sed 's/^/    /'
