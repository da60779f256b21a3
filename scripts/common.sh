# Shared steps of the set-up scripts: packages, the build and the start of the appserver.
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

# The port the start command's appserver listens on: "--port N" (or "--port=N") among the
# arguments, else QINTRA_PORT, else 8000.
start_port() {
    local port="${QINTRA_PORT:-8000}"
    while [ $# -gt 0 ]; do
        case "$1" in
            --port)
                [ $# -ge 2 ] || { echo "start.sh: --port needs a port number" >&2; return 2; }
                port="$2"
                shift 2 ;;
            --port=*)
                port="${1#--port=}"
                shift ;;
            *)
                echo "usage: scripts/start.sh [--port N]   (or QINTRA_PORT=N scripts/start.sh)" >&2
                return 2 ;;
        esac
    done
    if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ $((10#$port)) -lt 1 ] || [ $((10#$port)) -gt 65535 ]; then
        echo "start.sh: not a port number (1 to 65535): $port" >&2
        return 2
    fi
    echo $((10#$port))
}

# Something accepts a connection on 127.0.0.1 at port $1.
port_answers() {
    (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null
}

# Process $1 runs (a child that ended and is not yet reaped runs no more).
process_runs() {
    local state
    state=$(sed -n 's/^[^)]*) \(.\).*/\1/p' "/proc/$1/stat" 2> /dev/null || true)
    [ -n "$state" ] && [ "$state" != Z ]
}

say_port_taken() {
    echo "start.sh: port $1 on 127.0.0.1 is taken by another program;" \
        "choose another with --port N (or QINTRA_PORT=N)." >&2
}

# Starts "APPSERVER --config INI" on 127.0.0.1 at PORT, its log beside INI, and returns once it
# answers there. When the appserver of INI runs already on PORT it says so and returns; when
# it runs on another port, or PORT is taken by another program, or the server does not start,
# it says why and fails.
start_appserver() {
    local appserver="$1" ini="$2" port="$3"
    local log pid on
    log="$(dirname "$ini")/appserver.log"
    pid=$(pgrep -xf "$appserver --config $ini" | head -n 1 || true)
    if [ -n "$pid" ]; then
        on=$(sed -n 's/^appserver listening on .*:\([0-9]*\)$/\1/p' "$log" 2> /dev/null | tail -n 1)
        if [ "$on" = "$port" ]; then
            echo "appserver of this checkout is already running on 127.0.0.1:$port (process $pid)"
            return 0
        fi
        echo "start.sh: the appserver of this checkout already runs (process $pid) on port" \
            "${on:-unknown}, not $port: stop it first (kill $pid) or start with --port ${on:-N}." >&2
        return 1
    fi
    if port_answers "$port"; then
        say_port_taken "$port"
        return 1
    fi
    "$appserver" --config "$ini" port "$port"
    nohup "$appserver" --config "$ini" > "$log" 2>&1 &
    pid=$!
    # The server prints that line once it listens; one that cannot start ends.
    local deadline=$((SECONDS + 120))
    until grep -q '^appserver listening on ' "$log"; do
        if [ "$SECONDS" -ge "$deadline" ] && process_runs "$pid"; then
            kill "$pid"
            echo "start.sh: appserver did not listen within 120 s and" \
                "was stopped (log: $log)." >&2
            return 1
        fi
        if ! process_runs "$pid"; then
            if grep -q 'cannot listen' "$log"; then
                say_port_taken "$port"
            else
                echo "start.sh: appserver did not start (log: $log):" >&2
                tail -n 5 "$log" >&2
            fi
            return 1
        fi
        sleep 0.1
    done
    if ! port_answers "$port"; then
        echo "start.sh: appserver (process $pid) listens but does not answer on port $port" \
            "(log: $log)." >&2
        return 1
    fi
    echo "appserver started on 127.0.0.1:$port (process $pid, log: $log)"
}
