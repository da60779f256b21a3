# Shared steps of the set-up scripts: packages and the build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QINTRA_BUILD:-$ROOT/build}"

# Every build goes through ccache, its cache in the user's home, so a fresh clone on the
# same machine (CI after a session) reuses what was compiled before. Paths under the
# clone are hashed relative to it, so clones at different paths share the cache.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
LAUNCHER="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=()
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < "$ROOT/scripts/packages.txt"
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# The code compiles without warnings, so any new warning fails the build. Both set-up
# scripts configure the build alike: start.sh after test.sh (or the other way round)
# reuses every object instead of reconfiguring and rebuilding all. QINTRA_WERROR=0 lets
# a newer compiler's new warnings pass, at the price of that rebuild.
# Arguments go to the build ("--target print" builds one program).
build_all() {
    local flags="-Wall -Wextra"
    if [ "${QINTRA_WERROR:-1}" = 1 ]; then flags="$flags -Werror"; fi
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER \
        -DCMAKE_CXX_FLAGS="$flags"
    cmake --build "$BUILD" -j "$(nproc)" "$@"
}
