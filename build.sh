#!/usr/bin/env bash
# The commands of the README:
#   ./build.sh run        installs what is missing, builds Vetrink and starts it
#   ./build.sh test       installs what is missing, builds everything and runs every test
#   ./build.sh install    builds Vetrink and installs it into ~/.local (or $PREFIX)
#   ./build.sh uninstall  removes what the last install put there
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
    cd "$build"
    exec ctest --output-on-failure -j "$jobs"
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
*)
    echo "usage: ./build.sh run | test | install | uninstall" >&2
    exit 2
    ;;
esac
