#!/usr/bin/env bash
# The commands of the README:
#   ./build.sh run        installs what is missing, builds Vetrink and starts it
#   ./build.sh test       installs what is missing, builds everything and runs every test, then
#                         runs them once more built with the sanitizers, with the fuzz runs
#                         (build-asan/)
#   ./build.sh install    builds Vetrink and installs it into ~/.local (or $PREFIX)
#   ./build.sh uninstall  removes what the last install put there
#   ./build.sh deb        builds the Debian source and binary packages (build-deb/vetrink_*) and
#                         checks them with lintian
#   ./build.sh bench      builds the program and runs the window benchmarks (minutes, by hand)
# Each tree is configured, built and tested through the presets of CMakePresets.json; this script
# installs what is missing (tools/setup) and sums up the two test trees.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$top/build"
# CMake's own variables choose how many jobs build and test, as they do for cmake and ctest.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$jobs}
prefix=${PREFIX:-$HOME/.local}
prefix=$(realpath -m -- "$prefix")
# cmake and ctest find the presets (CMakePresets.json) in the working directory.
cd "$top"

# The presets of the two test trees: build/ and the sanitizer tree build-asan/ (clang with the
# address and undefined-behaviour sanitizers, and the fuzz targets). The CI run's take compiler
# warnings as errors.
if [ "${CI:-}" = "true" ]; then
    release_preset=ci
    sanitizer_preset=ci-sanitizers
else
    release_preset=release
    sanitizer_preset=sanitizers
fi

# What each test's output says of its skipped cases, one line a case, from ctest's log of the run:
# "<test>|<case>|<reason>", the case empty where the test as a whole says why it is skipped
# ("SKIP: ..." before it exits with 77). Qt Test writes "SKIP   : Class::function(row) reason";
# GoogleTest writes "file:line: Skipped", the reason, then "[  SKIPPED ] Suite.Case (n ms)".
skipped_cases() {
    local test="" reason="" gtest_skip=0 line
    local qt='^SKIP   : ([^ (]+\([^)]*\)) ?(.*)$' qt_other='^SKIP   : (.*)$' plain='^SKIP: (.*)$'
    local gtest_case='^\[  SKIPPED \] ([^ ]+) \([0-9]+ ms\)$' header='^[0-9]+/[0-9]+ Testing: (.+)$'
    while IFS= read -r line; do
        if [[ $line =~ $header ]]; then
            test=${BASH_REMATCH[1]}
            gtest_skip=0
        elif [[ $line =~ $qt ]]; then
            printf '%s|%s|%s\n' "$test" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
        elif [[ $line =~ $qt_other ]]; then
            # A row name with a parenthesis of its own: the case and its reason in one.
            printf '%s|%s|\n' "$test" "${BASH_REMATCH[1]}"
        elif [[ $line =~ $plain ]]; then
            printf '%s||%s\n' "$test" "${BASH_REMATCH[1]}"
        elif [[ $line == *": Skipped" ]]; then
            gtest_skip=1
            reason=""
        elif [[ $line =~ $gtest_case ]]; then
            printf '%s|%s|%s\n' "$test" "${BASH_REMATCH[1]}" "$reason"
            gtest_skip=0
        elif [ "$gtest_skip" -eq 1 ] && [ -z "$reason" ]; then
            reason=$line
        fi
    done <"$1"
}

# Configures, builds and tests one tree with its presets; a failure is noted in the summary, and
# the next tree is still built and run. Every skip is named in its summary and printed on a line
# of its own, for tools that read the run:
#   build.sh: skipped test: <tree>/ <test>: <reason>
#   build.sh: skipped case: <tree>/ <test>: <case>: <reason>
# (a skipped test did not run as a whole; a skipped case is one case of a test that passed or
# failed by its other cases). A skip does not fail the run.
summary=()
failed=0
passed_tests=0
failed_tests=0
skipped_tests=0
test_tree() {
    local name=$1 tree=$2 preset=$3 where log
    where="$name (${tree#"$top"/}/)"
    if ! cmake --preset "$preset" || ! cmake --build --preset "$preset" -j "$jobs"; then
        summary+=("$where: the build failed")
        failed=1
        return
    fi
    # A failing ctest must not end the script here (errexit): its count goes into the summary.
    local status counts total bad
    log=$(mktemp)
    set +e
    ctest --preset "$preset" -j "$test_jobs" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    counts=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$counts" ]; then
        summary+=("$where: ctest ended ($status) without a count")
        failed=1
        rm -f "$log"
        return
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$counts")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$counts")
    # ctest counts a skipped test among the passed ones; it lists them under "did not run".
    local skipped=()
    mapfile -t skipped < <(sed -nE 's/^\s+[0-9]+ - (.+) \(Skipped\)$/\1/p' "$log")
    rm -f "$log"

    local cases=() entry test case reason named=() partial=()
    mapfile -t cases < <(skipped_cases "$tree/Testing/Temporary/LastTest.log")
    for test in "${skipped[@]}"; do
        reason="no reason given"
        for entry in "${cases[@]}"; do
            if [ "${entry%%|*}" = "$test" ]; then
                reason=${entry#*|*|}
                break
            fi
        done
        echo "build.sh: skipped test: ${tree#"$top"/}/ $test: $reason"
        named+=("$test ($reason)")
    done
    for entry in "${cases[@]}"; do
        IFS='|' read -r test case reason <<<"$entry"
        if [ -n "$case" ] && ! printf '%s\n' "${skipped[@]}" | grep -qxF -- "$test"; then
            echo "build.sh: skipped case: ${tree#"$top"/}/ $test: $case: $reason"
            printf '%s\n' "${partial[@]}" | grep -qxF -- "$test" || partial+=("$test")
        fi
    done

    local line="$where: $total run: $((total - bad - ${#skipped[@]})) passed"
    if [ "$status" -ne 0 ] || [ "$bad" -ne 0 ]; then
        local names
        names=$(sed -E 's/^[0-9]+://' "$tree/Testing/Temporary/LastTestsFailed.log" 2>/dev/null |
            paste -sd ' ' -)
        line+=", $bad failed: ${names:-?}"
        failed=1
    fi
    if [ "${#skipped[@]}" -gt 0 ]; then
        line+=", ${#skipped[@]} skipped: $(printf '%s, ' "${named[@]}")"
        line=${line%, }
    fi
    if [ "${#partial[@]}" -gt 0 ]; then
        line+="; cases skipped in: $(printf '%s\n' "${partial[@]}" | LC_ALL=C sort | paste -sd ' ' -)"
    fi
    summary+=("$line")
    passed_tests=$((passed_tests + total - bad - ${#skipped[@]}))
    failed_tests=$((failed_tests + bad))
    skipped_tests=$((skipped_tests + ${#skipped[@]}))
}

# Without the tests, so only the packages for building and running are needed.
configure_program() {
    "$top/tools/setup" run
    cmake --preset program
}

case "${1:-}" in
run)
    configure_program
    cmake --build --preset program --target vetrink -j "$jobs"
    # The word list is looked for in the working directory; the build puts it beside the program.
    cd "$build/bin"
    exec ./vetrink
    ;;
test)
    "$top/tools/setup" test
    test_tree "release tree" "$build" "$release_preset"
    test_tree "sanitizer tree" "$top/build-asan" "$sanitizer_preset"
    echo
    printf 'build.sh: %s\n' "${summary[@]}"
    echo "$passed_tests passed, $failed_tests failed, $skipped_tests skipped"
    exit "$failed"
    ;;
install)
    configure_program
    # Everything an install needs: the program, vetrink-slovnik and the icons.
    cmake --build --preset program -j "$jobs"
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
    cmake --preset release
    cmake --build --preset release --target startup_bench keylatency_bench idle_bench memory_bench -j "$jobs"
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
