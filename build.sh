#!/usr/bin/env bash
# The commands of the README:
#   ./build.sh run        installs what is missing, builds Vetrink and starts it
#   ./build.sh test       installs what is missing, builds everything and runs every test, then
#                         runs them once more built with the sanitizers (build-asan/)
#   ./build.sh install    builds Vetrink and installs it into ~/.local (or $PREFIX)
#   ./build.sh uninstall  removes what the last install put there
#   ./build.sh bench      builds the program and runs the window benchmarks (minutes, by hand)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$top/build"
jobs=$(nproc 2>/dev/null || echo 2)
prefix=${PREFIX:-$HOME/.local}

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
        -DVETRINK_SANITIZE=ON -DVETRINK_TESTS=ON -DVETRINK_WERROR="$werror"
    cmake --build "$tree" -j "$jobs"
    # The sanitizers' settings are built into the programs (tools/sanitizer_defaults.cpp).
    cd "$tree"
    exec ctest --output-on-failure -j "$jobs"
}

# Without the tests, so only the packages for building and running are needed.
configure_program() {
    "$top/tools/setup" run
    configure -DVETRINK_TESTS=OFF
}

case "${1:-}" in
run)
    configure_program
    cmake --build "$build" --target vetrink -j "$jobs"
    # The word list is looked for in the working directory; the build puts it beside the program.
    cd "$build/bin"
    exec ./vetrink
    ;;
test)
    "$top/tools/setup" test
    configure -DVETRINK_TESTS=ON
    cmake --build "$build" -j "$jobs"
    (cd "$build" && ctest --output-on-failure -j "$jobs")
    sanitize
    ;;
install)
    configure_program
    # Everything an install needs: the program, vetrink-slovnik and the icons.
    cmake --build "$build" -j "$jobs"
    cmake --install "$build" --prefix "$prefix"
    echo "Vetrink is installed: start it from the desktop's menu, or as $prefix/bin/vetrink."
    ;;
uninstall)
    manifest="$build/install_manifest.txt"
    if [ ! -f "$manifest" ]; then
        echo "build.sh: $manifest is missing: nothing was installed from this build." >&2
        exit 1
    fi
    mapfile -t files <"$manifest"
    for file in "${files[@]}"; do
        rm -fv -- "$file"
    done
    # Only the folders of Vetrink's own go (lib/vetrink, share/doc/vetrink), and only when empty:
    # the settings file vetrink.ini stays in the program's folder until you remove it.
    declare -A folders=()
    for file in "${files[@]}"; do
        folder=$(dirname -- "$file")
        if [ "$(basename -- "$folder")" = vetrink ]; then
            folders["$folder"]=1
        fi
    done
    for folder in "${!folders[@]}"; do
        if ! rmdir -- "$folder" 2>/dev/null && [ -f "$folder/vetrink.ini" ]; then
            echo "build.sh: kept your settings in $folder/vetrink.ini"
        fi
    done
    rm -f -- "$manifest"
    ;;
bench)
    "$top/tools/setup" test
    configure -DVETRINK_TESTS=ON
    cmake --build "$build" --target startup_bench keylatency_bench idle_bench memory_bench -j "$jobs"
    "$build/bin/startup_bench"
    "$build/bin/startup_bench" --bus
    "$build/bin/keylatency_bench"
    "$build/bin/idle_bench"
    exec "$build/bin/memory_bench"
    ;;
*)
    echo "usage: ./build.sh run | test | install | uninstall | bench" >&2
    exit 2
    ;;
esac
