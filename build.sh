#!/usr/bin/env bash
# The commands of the README:
#   ./build.sh run        installs what is missing, builds Vetrink and starts it
#   ./build.sh test       installs what is missing, builds everything and runs every test, then
#                         runs them once more built with the sanitizers (build-asan/)
#   ./build.sh install    builds Vetrink and installs it into ~/.local (or $PREFIX)
#   ./build.sh uninstall  removes what the last install put there
#   ./build.sh deb        builds the Debian source and binary packages (build-deb/vetrink_*) and
#                         checks them with lintian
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
configure_sanitized() {
    local werror=OFF flags="-O0 -gline-tables-only -DNDEBUG"
    [ "${CI:-}" = "true" ] && werror=ON
    cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
        -DVETRINK_SANITIZE=ON -DVETRINK_TESTS=ON -DVETRINK_WERROR="$werror"
}

# Builds one tree and runs its tests; a failure is noted in the summary, and the next tree is
# still built and run. The sanitizers' settings are built into the programs
# (tools/sanitizer_defaults.cpp).
summary=()
failed=0
passed_tests=0
failed_tests=0
test_tree() {
    local name=$1 tree=$2 configure_tree=$3 log
    log=$(mktemp)
    if ! "$configure_tree" || ! cmake --build "$tree" -j "$jobs"; then
        summary+=("$name (${tree#"$top"/}/): the build failed")
        failed=1
        rm -f "$log"
        return
    fi
    # A failing ctest must not end the script here (errexit): its count goes into the summary.
    local status counts total bad
    set +e
    (cd "$tree" && ctest --output-on-failure -j "$jobs") 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    counts=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    rm -f "$log"
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$counts")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$counts")
    if [ -z "$counts" ]; then
        summary+=("$name (${tree#"$top"/}/): ctest ended ($status) without a count")
        failed=1
    elif [ "$status" -eq 0 ] && [ "$bad" -eq 0 ]; then
        summary+=("$name (${tree#"$top"/}/): all $total passed")
        passed_tests=$((passed_tests + total))
    else
        local names
        names=$(sed -E 's/^[0-9]+://' "$tree/Testing/Temporary/LastTestsFailed.log" 2>/dev/null |
            paste -sd ' ' -)
        summary+=("$name (${tree#"$top"/}/): $bad of $total failed: ${names:-?}")
        passed_tests=$((passed_tests + total - bad))
        failed_tests=$((failed_tests + bad))
        failed=1
    fi
}

configure_tests() {
    configure -DVETRINK_TESTS=ON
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
    test_tree "release tree" "$build" "configure_tests"
    test_tree "sanitizer tree" "$top/build-asan" "configure_sanitized"
    echo
    printf 'build.sh: %s\n' "${summary[@]}"
    echo "$passed_tests passed, $failed_tests failed"
    exit "$failed"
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
        # The settings file's lock holds nothing: it goes when it is empty and no running Vetrink
        # holds it (the removal runs under the lock, so none can take it meanwhile).
        lock="$folder/vetrink.ini.lock"
        if [ -f "$lock" ] && [ ! -L "$lock" ]; then
            if [ ! -s "$lock" ] && flock --nonblock --exclusive "$lock" rm -f -- "$lock"; then
                echo "build.sh: removed the settings lock $lock"
            else
                echo "build.sh: kept $lock: it is not empty or a running Vetrink holds it"
            fi
        fi
        if ! rmdir -- "$folder" 2>/dev/null && [ -f "$folder/vetrink.ini" ]; then
            echo "build.sh: kept your settings in $folder/vetrink.ini"
        fi
    done
    rm -f -- "$manifest"
    ;;
deb)
    "$top/tools/setup" deb
    # dpkg-buildpackage writes the package beside the tree it builds, so it builds a copy of the
    # tree in build-deb/: the package lands there, and the tree stays as it was.
    version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
    out="$top/build-deb"
    source="$out/vetrink-$version"
    rm -rf -- "$out"
    mkdir -p -- "$source"
    if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # The files git knows, as they stand in the tree (uncommitted changes included).
        git -C "$top" ls-files -z --cached --others --exclude-standard |
            (cd "$top" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
            tar -C "$top" --null -T - -cf - | tar -C "$source" -xf -
    else
        tar -C "$top" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . |
            tar -C "$source" -xf -
    fi
    # The source package and the binaries, with the build-time tests (DEB_BUILD_OPTIONS=nocheck
    # leaves them out).
    (cd "$source" && DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$jobs} dpkg-buildpackage -us -uc)
    changes=$(ls "$out"/vetrink_"$version"_*.changes)
    # Everything the .changes names (the .dsc, the sources, the .deb files): an error, warning,
    # info or experimental tag fails the build, unless debian/source/lintian-overrides or
    # debian/vetrink.lintian-overrides explains it; pedantic tags are shown.
    lintian --display-info --display-experimental --pedantic --fail-on error,warning,info,experimental \
        "$changes"
    echo "The package is $(ls "$out"/vetrink_"$version"_*.deb): install it with"
    echo "  sudo apt-get install $(ls "$out"/vetrink_"$version"_*.deb)"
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
    echo "usage: ./build.sh run | test | install | uninstall | deb | bench" >&2
    exit 2
    ;;
esac
