#!/usr/bin/env bash
# Times the program's whole-process paths beside their floors in one run and prints each as a
# ratio of medians (wall, and CPU time: user + system), after checking that every floor gives
# the same bytes as the program:
#   quillmark-pdb export tab / comma, check, info      beside floor_export of the same format
#                                                       (maps, checks, formats, writes in 256 KB
#                                                       blocks, syncs, renames; tab for check/info)
#   quillmark-pdb check, again beside floor_export check (maps and checks only)
#   quillmark-pdb --version                             beside floor_hello (Qt Core, one line)
#   start to first painted explorer, large and small    beside floor_viewer (a QTableView), with
#                                                       the peak memory of each
#   change one value, add a record (bench_commands, in process, beside their floors)
# Needs hyperfine. QM_CALLGRIND=1 adds instruction counts (valgrind --tool=callgrind).
#   bash bench/run_floors.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
tool=$build/quillmark-pdb
large=$work/large.pdb
small=$work/customers.pdb
cp "$build/samples/large.pdb" "$large"
cp "$source_dir/samples/customers.pdb" "$small"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

# The floors' bytes are the program's.
fail=0
same() { if cmp -s "$2" "$3"; then echo "same bytes: $1"; else echo "DIFFERENT: $1"; fail=1; fi; }
for d in tab comma; do
    "$tool" export "$large" "$work/ours-$d.txt" --delimiter "$d" --force
    "$build/bench/floor_export" "$d" "$large" "$work/floor-$d.txt"
    same "export $d" "$work/ours-$d.txt" "$work/floor-$d.txt"
done
"$tool" --version >"$work/ours-version"
"$build/bench/floor_hello" >"$work/floor-version"
same "--version" "$work/ours-version" "$work/floor-version"
for f in "$large" "$small"; do
    "$build/bench/first_paint" "$f" --dump "$work/ours-grid" 2>/dev/null
    "$build/bench/floor_viewer" "$f" --dump "$work/floor-grid" 2>/dev/null
    same "grid texts of ${f##*/}" "$work/ours-grid" "$work/floor-grid"
done
((fail == 0)) || exit 1

# pair NAME OURS FLOOR: both commands timed in one hyperfine run, one after the other.
results=$work/results
: >"$results"
pair() {
    local name=$1 ours=$2 floor=$3
    hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/h.json" "$ours" "$floor" >/dev/null 2>&1
    python3 - "$name" "$work/h.json" >>"$results" <<'PY'
import json, statistics, sys
r = json.load(open(sys.argv[2]))["results"]
def med(x): return statistics.median(x)
ow, fw = med(r[0]["times"]), med(r[1]["times"])
oc = r[0]["user"] + r[0]["system"]; fc = r[1]["user"] + r[1]["system"]
print(f"{sys.argv[1]:<34} ours {ow*1000:8.2f} ms  floor {fw*1000:8.2f} ms  wall ratio {ow/fw:5.2f}  cpu ratio {oc/fc:5.2f}")
PY
}
pair "export tab" "$tool export $large $work/o.txt --delimiter tab --force" "$build/bench/floor_export tab $large $work/f.txt"
pair "export comma" "$tool export $large $work/o.csv --delimiter comma --force" "$build/bench/floor_export comma $large $work/f.csv"
pair "check" "$tool check $large" "$build/bench/floor_export tab $large $work/f.txt"
pair "info" "$tool info $large" "$build/bench/floor_export tab $large $work/f.txt"
pair "check, beside a check-only floor" "$tool check $large" "$build/bench/floor_export check $large"
pair "--version" "$tool --version" "$build/bench/floor_hello"
pair "first painted explorer, large" "$build/bench/first_paint $large" "$build/bench/floor_viewer $large"
pair "first painted explorer, small" "$build/bench/first_paint $small" "$build/bench/floor_viewer $small"
cat "$results"

peak() { "$@" 2>&1 >/dev/null | sed -n 's/^peak_kb=//p'; }
ours_kb=$(peak "$build/bench/first_paint" "$large")
floor_kb=$(peak "$build/bench/floor_viewer" "$large")
echo "peak memory, first painted explorer, large: ours $ours_kb KB, floor $floor_kb KB, ratio $(python3 -c "print(f'{$ours_kb/$floor_kb:.2f}')")"

"$build/bench/bench_commands" --benchmark_filter='BM_ChangeOneValue|BM_AddRecord' \
    --benchmark_format=console 2>/dev/null | grep -E 'median' || true

if [[ ${QM_CALLGRIND:-0} == 1 ]]; then
    count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
    for what in "export tab|$tool export $large $work/o.txt --delimiter tab --force|$build/bench/floor_export tab $large $work/f.txt" \
        "check|$tool check $large|$build/bench/floor_export tab $large $work/f.txt" \
        "--version|$tool --version|$build/bench/floor_hello" \
        "first painted explorer, large|$build/bench/first_paint $large|$build/bench/floor_viewer $large"; do
        IFS='|' read -r name ours floor <<<"$what"
        o=$(count $ours)
        f=$(count $floor)
        echo "instructions, $name: ours $o, floor $f, ratio $(python3 -c "print(f'{$o/$f:.2f}')")"
    done
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
