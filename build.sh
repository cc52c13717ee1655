#!/usr/bin/env bash
# The two commands of the README:
#   ./build.sh run    installs what is missing, builds Vetrink and starts it
#   ./build.sh test   installs what is missing, builds everything and runs every test, then runs
#                     them once more built with the sanitizers (build-asan/)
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

# The whole suite once more in build-asan/, built with the address and undefined-behaviour
# sanitizers: any memory error, undefined behaviour or leak at exit fails the test that made it.
# Debian's clang without optimisation and with line tables only compiles it in less than half
# the time g++ takes with the sanitizers, and still names the lines in a report.
sanitize() {
    local tree="$top/build-asan" werror=OFF flags="-O0 -gline-tables-only -DNDEBUG"
    [ "${CI:-}" = "true" ] && werror=ON
    cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
        -DVETRINK_SANITIZE=ON -DVETRINK_WERROR="$werror"
    cmake --build "$tree" -j "$jobs"
    # The sanitizers' settings are built into the programs (tools/sanitizer_defaults.cpp).
    cd "$tree"
    exec ctest --output-on-failure -j "$jobs"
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
    (cd "$build" && ctest --output-on-failure -j "$jobs")
    sanitize
    ;;
*)
    echo "usage: ./build.sh run | ./build.sh test" >&2
    exit 2
    ;;
esac
