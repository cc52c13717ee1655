#!/usr/bin/env bash
# The two commands of the README:
#   ./build.sh run    installs what is missing, builds Vetrink and starts it
#   ./build.sh test   installs what is missing, builds everything and runs every test
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$top/build"
jobs=$(nproc 2>/dev/null || echo 2)

"$top/tools/setup"

configure() {
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVETRINK_WERROR="$werror" "$@"
}

case "${1:-}" in
run)
    configure
    cmake --build "$build" --target vetrink -j "$jobs"
    # The word list is looked for in the working directory; the build puts it beside the program.
    cd "$build/bin"
    exec ./vetrink
    ;;
test)
    configure
    cmake --build "$build" -j "$jobs"
    cd "$build"
    exec ctest --output-on-failure -j "$jobs"
    ;;
*)
    echo "usage: ./build.sh run | ./build.sh test" >&2
    exit 2
    ;;
esac
