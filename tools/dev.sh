#!/usr/bin/env bash
# Set-up, build, run and test of the bakery application on Debian.
#   tools/dev.sh run [DATA_DIR]   install what is missing, build, start in DATA_DIR (./data)
#   tools/dev.sh test             install what is missing, build, run every test; with
#                                 clang installed, also build the fuzz targets (fuzz/)
#   tools/dev.sh test --sanitize  the same tests built apart (build-asan, Debug) with the
#                                 address, leak and undefined behaviour sanitizers
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

# qt6-l10n-tools compiles the translations; qt6-translations-l10n holds Qt's own Russian.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev qt6-httpserver-dev
          qcoro-qt6-dev libpq-dev
          libgtest-dev fonts-liberation2 poppler-utils util-linux
          xvfb xauth libgl-dev sqlite3 qt6-l10n-tools qt6-translations-l10n)
# The printing tests start a CUPS scheduler of their own with a PDF and a generic queue;
# the PostgreSQL tests a server of their own; clang builds the fuzz targets; the install
# tests validate the desktop entry, metainfo and manual pages, and build the Debian package
# and check it with lintian.
if [ "${1:-}" = test ]; then
    packages+=(cups printer-driver-cups-pdf postgresql clang libclang-rt-dev
               desktop-file-utils appstream lintian dpkg-dev man-db chromium chromium-driver
               python3-selenium)
fi

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# With target names, builds just those (the run command needs the application and the
# demo generator, not every test and benchmark).
compile() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$(nproc)" ${1:+--target "$@"}
}

# Any report of a sanitizer fails the test that caused it.
compile_sanitized() {
    local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLURM_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build "$root/build-asan" -j "$(nproc)"
}

# The fuzz targets, when clang is there to build them; they are run by hand (README).
compile_fuzz_targets() {
    command -v clang++ >/dev/null || return 0
    cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLURM_FUZZ=ON \
        -DLURM_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$root/build-fuzz" -j "$(nproc)" --target fuzz_filter fuzz_picture fuzz_dates \
        fuzz_decimal fuzz_list_format
    local target
    for target in filter picture dates decimal list_format; do
        "$root/build-fuzz/fuzz/fuzz_$target" -runs=0 "$root/fuzz/seeds/$target" 2>/dev/null ||
            { echo "fuzz_$target fails on its seeds" >&2; return 1; }
    done
}

# A data directory without tables is a first start: offer the demo bakery, so that a
# newcomer sees the application at work at once.
offer_demo() {
    local dir=$1
    compgen -G "$dir/*.db" >/dev/null && return
    local answer=n
    if [ -t 0 ]; then
        read -r -p "$dir holds no tables yet. Start with a demo bakery? [Y/n] " answer || answer=n
        answer=${answer:-y}
    fi
    case "$answer" in
    [YyДд]*) "$build/bench/generate/lurm-generate" --demo "$dir" && echo "Demo bakery written to $dir." ;;
    *) echo "Starting with empty tables in $dir." ;;
    esac
}

case "${1:-}" in
run)
    install_missing
    compile lurm lurm-generate
    data_dir=${2:-./data}
    mkdir -p "$data_dir"
    offer_demo "$data_dir"
    cd "$data_dir"
    exec "$build/lurm"
    ;;
test)
    install_missing
    if [ "${2:-}" = --sanitize ]; then
        compile_sanitized
        cd "$root/build-asan"
        export ASAN_OPTIONS=detect_leaks=1
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
        # The package is built and installed once, by the plain run.
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300 \
            -E '[.]whole$|^test_install[.]package'
        # Lost memory is told case by case above. A program run as a whole ends with what
        # its cases left for the end of the process (windows, and screens suspended waiting
        # for them), which is not lost memory; those runs are checked for all the rest.
        ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
            ctest --output-on-failure -j "$(nproc)" --timeout 600 -R '[.]whole$'
        exit
    fi
    compile
    compile_fuzz_targets
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300
    ;;
*)
    echo "usage: tools/dev.sh run [DATA_DIR] | tools/dev.sh test [--sanitize]" >&2
    exit 2
    ;;
esac
