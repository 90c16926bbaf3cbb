#!/usr/bin/env bash
# Checks that the benchmarks' goals notice a slower product. Builds the benchmarks with
# deliberate delays compiled in (-DLURM_SLOWDOWN=ON, in a build directory of its own),
# runs bench/run.sh once without delay and once per slowdown, and prints each goal
# against each slowdown: PASS, or FAIL with the value measured. A slowdown catches a goal
# that passes without delay and fails with it.
#   bench/slowdown.sh               every benchmark
#   bench/slowdown.sh orders sheet  only these (bench/<area>)
# LURM_SLOWDOWN_BUILD chooses the build directory (./build-slowdown), LURM_BENCH_DATA the
# generated data (shared with bench/run.sh: build-bench/bench-data), LURM_SLOWDOWNS the
# slowdowns, each "name=point=delay[,point=delay...]" separated by blanks.
# Exits 1 when a goal is caught by no slowdown or a slowdown catches no goal.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LURM_SLOWDOWN_BUILD:-$root/build-slowdown}
data=${LURM_BENCH_DATA:-$root/build-bench/bench-data}
# Each delay makes the work it falls on plainly slower and leaves the floors as they
# are: a record read by the store, or a line it totals, costs 1-3 us (40 us shows even
# where building a window is most of the work), an order saved with its lines 4-50 ms
# (its commit syncs two files), a band of a document drawn 20-100 us, a cell of the day
# sheet shown about 2 us.
read -r -a slowdowns <<<"${LURM_SLOWDOWNS:-store_read=store_read=40us order_save=order_save=40ms report_drawing=report_drawing=100us screen_drawing=screen_drawing=3us}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLURM_BENCH=ON \
    -DLURM_SLOWDOWN=ON >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() { # name, LURM_SLOWDOWN
    echo "== slowdown $1${2:+ ($2)}" >&2
    LURM_SLOWDOWN=$2 LURM_BENCH_BUILD=$build LURM_BENCH_DATA=$data \
        "$root/bench/run.sh" "${@:3}" >"$out/$1.log" 2>&1 || true
    awk '$1 == "PASS" || $1 == "FAIL" { print $1, $3, $4 }' "$out/$1.log" >"$out/$1.goals"
    if [ ! -s "$out/$1.goals" ]; then
        echo "bench/slowdown.sh: no goals from the run \"$1\":" >&2
        tail -n 20 "$out/$1.log" >&2
        exit 1
    fi
}

run none "" "$@"
names=()
for s in "${slowdowns[@]}"; do
    names+=("${s%%=*}")
    run "${s%%=*}" "${s#*=}" "$@"
done

# Size ratios, counts and memory: a delay falls on both sides of them alike, so no delay
# moves them; each timed goal of theirs has a floor goal beside it.
untimed='(1M/1k|1M/10k|/\(page|reads/|\.rows\.|memory|_mb$|\.MB$)'
awk -v names="${names[*]}" -v untimed="$untimed" -v dir="$out" '
    BEGIN {
        n = split(names, slow, " ")
        while ((getline line < (dir "/none.goals")) > 0) {
            split(line, f, " ")
            goals[++count] = f[2]; base[f[2]] = f[1]; value[f[2], "none"] = f[3]
        }
        for (i = 1; i <= n; ++i)
            while ((getline line < (dir "/" slow[i] ".goals")) > 0) {
                split(line, f, " ")
                verdict[f[2], slow[i]] = f[1]; value[f[2], slow[i]] = f[3]
            }
        width = 8
        for (g = 1; g <= count; ++g) if (length(goals[g]) > width) width = length(goals[g])
        printf "%-" width "s  %-12s", "goal", "none"
        for (i = 1; i <= n; ++i) printf "  %-16s", slow[i]
        printf "\n"
        for (g = 1; g <= count; ++g) {
            name = goals[g]
            printf "%-" width "s  %-12s", name, base[name] " " value[name, "none"]
            for (i = 1; i <= n; ++i) {
                v = verdict[name, slow[i]]
                cell = v == "" ? "-" : v " " value[name, slow[i]]
                printf "  %-16s", cell
                if (base[name] == "PASS" && v == "FAIL") { caught[name] = 1; catches[slow[i]] = 1 }
            }
            printf "\n"
        }
        printf "\nfailing without delay (not judged):"
        for (g = 1; g <= count; ++g) if (base[goals[g]] != "PASS") printf " %s", goals[g]
        printf "\nsize ratios, counts and memory (no delay moves them):"
        for (g = 1; g <= count; ++g)
            if (base[goals[g]] == "PASS" && goals[g] ~ untimed) printf " %s", goals[g]
        printf "\ngoals no slowdown caught:"
        for (g = 1; g <= count; ++g) {
            name = goals[g]
            if (base[name] == "PASS" && name !~ untimed && !caught[name]) { printf " %s", name; bad = 1 }
        }
        printf "\nslowdowns no goal caught:"
        for (i = 1; i <= n; ++i) if (!catches[slow[i]]) { printf " %s", slow[i]; bad = 1 }
        printf "\n"
        exit bad
    }'
