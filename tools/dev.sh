#!/usr/bin/env bash
# Set-up, build, run and test of the bakery application on Debian.
#   tools/dev.sh run [DATA_DIR]   install what is missing, build, start in DATA_DIR (./data)
#   tools/dev.sh test             install what is missing, build, run every test
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qcoro-qt6-dev libsqlite3-dev
          libgtest-dev fonts-liberation2 poppler-utils util-linux
          xvfb xauth libgl-dev sqlite3)
# The printing tests start a CUPS scheduler of their own with a PDF and a generic queue.
if [ "${1:-}" = test ]; then packages+=(cups printer-driver-cups-pdf); fi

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

compile() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$(nproc)"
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
    compile
    data_dir=${2:-./data}
    mkdir -p "$data_dir"
    offer_demo "$data_dir"
    cd "$data_dir"
    exec "$build/lurm"
    ;;
test)
    install_missing
    compile
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300
    ;;
*)
    echo "usage: tools/dev.sh run [DATA_DIR] | tools/dev.sh test" >&2
    exit 2
    ;;
esac
