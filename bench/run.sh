#!/usr/bin/env bash
# Builds every benchmark (-DLURM_BENCH=ON, Release) and runs each on generated data, then
# prints every goal with PASS or FAIL. Exits 1 when a goal is missed.
#   bench/run.sh                 every benchmark, in ./build-bench, data in build-bench/bench-data
#   bench/run.sh orders sheet    only these (bench/<area>)
# LURM_BENCH_BUILD chooses another build directory, LURM_BENCH_DATA another folder for the
# generated data, JOBS the number of compile jobs (4).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LURM_BENCH_BUILD:-$root/build-bench}
data=${LURM_BENCH_DATA:-$build/bench-data}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLURM_BENCH=ON >/dev/null
else
    cmake -S "$root" -B "$build" -DLURM_BENCH=ON >/dev/null
fi
# Every benchmark is a target named bench_<area> (bench/<area>/CMakeLists.txt).
if [ $# -gt 0 ]; then
    targets=()
    for area in "$@"; do targets+=("bench_${area#bench_}"); done
else
    mapfile -t targets < <(ninja -C "$build" -t targets all |
        sed -n 's/^\(bench_[A-Za-z0-9_]*\): .*/\1/p' | grep -v '_autogen' | sort -u)
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "bench/run.sh: no benchmark targets" >&2
    exit 1
fi
ninja -C "$build" -j "${JOBS:-4}" lurm-generate "${targets[@]}"

mkdir -p "$data"
goals=$(mktemp)
trap 'rm -f "$goals"' EXIT
status=0
for target in "${targets[@]}"; do
    exe=$(find "$build/bench" -type f -name "$target" -perm -u+x | head -n 1)
    echo "== $target"
    start=$SECONDS
    if ! "$exe" "$data/${target#bench_}" | tee -a "$goals"; then
        echo "bench/run.sh: $target failed" >&2
        status=1
    fi
    echo "($target: $((SECONDS - start)) s)"
done

echo "== goals"
awk '$1 == "GOAL" {
         verdict = ($3 + 0 <= $5 + 0) ? "PASS" : "FAIL"
         if (verdict == "FAIL") missed = 1
         printf "%s %s\n", verdict, $0
     }
     END { exit missed }' "$goals" || status=1
exit $status
