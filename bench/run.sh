#!/usr/bin/env bash
# Builds every benchmark (-DLURM_BENCH=ON) and runs each on generated data, then prints
# every goal with PASS or FAIL. Exits 1 when a goal is missed.
#   bench/run.sh            build in ./build-bench, keep generated data in build-bench/bench-data
# LURM_BENCH_BUILD chooses another build directory, JOBS the number of compile jobs (4).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LURM_BENCH_BUILD:-$root/build-bench}
data=$build/bench-data

cmake -S "$root" -B "$build" -G Ninja -DLURM_BENCH=ON >/dev/null
# Every benchmark is a target named bench_<area> (bench/<area>/CMakeLists.txt).
mapfile -t targets < <(ninja -C "$build" -t targets all |
    sed -n 's/^\(bench_[A-Za-z0-9_]*\): .*/\1/p' | grep -v '_autogen' | sort -u)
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
    if ! "$exe" "$data/${target#bench_}" | tee -a "$goals"; then
        echo "bench/run.sh: $target failed" >&2
        status=1
    fi
done

echo "== goals"
awk '$1 == "GOAL" {
         verdict = ($3 + 0 <= $5 + 0) ? "PASS" : "FAIL"
         if (verdict == "FAIL") missed = 1
         printf "%s %s\n", verdict, $0
     }
     END { exit missed }' "$goals" || status=1
exit $status
