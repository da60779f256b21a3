#!/usr/bin/env bash
# Installs, builds and runs every test, on SQLite and on a local PostgreSQL.
source "$(dirname "$0")/common.sh"

# The time of each phase and the total, printed at the end (also when a phase fails),
# so a slow phase is seen at once.
phase_lines=()
phase_name=""
phase_start=$SECONDS
clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
end_phase() {
    [ -n "$phase_name" ] && phase_lines+=("$(printf '  %-34s %8s%s' "$phase_name" \
        "$(clock $((SECONDS - phase_start)))" "$1")")
    phase_name=""
}
phase() {
    end_phase ""
    phase_name="$1"
    phase_start=$SECONDS
}
print_phases() {
    local status=$?
    if [ "$status" -eq 0 ]; then end_phase ""; else end_phase "  (failed)"; fi
    echo "Time of each phase (min:s):"
    printf '%s\n' "${phase_lines[@]}"
    printf '  %-34s %8s\n' "total" "$(clock "$SECONDS")"
    exit "$status"
}
trap print_phases EXIT

phase "install"
install_packages

phase "format check"
"$ROOT/scripts/check-format.sh"

phase "build"
build_all

# PostgreSQL for the tests: the local cluster, a role for the test databases. It
# creates databases and, for each company, the login role that owns its database.
phase "PostgreSQL start"
if command -v pg_lsclusters > /dev/null; then
    cluster=$(pg_lsclusters -h | awk 'NR==1 {print $1" "$2}')
    if [ -z "$cluster" ]; then
        as_root pg_createcluster 15 main
        cluster="15 main"
    fi
    as_root pg_ctlcluster $cluster start 2>/dev/null || true
    for _ in $(seq 1 30); do
        pg_isready -q -h 127.0.0.1 && break
        sleep 1
    done
    if as_root su postgres -c "psql -qtAc \"select 1 from pg_roles where rolname='qintra'\"" | grep -q 1; then
        as_root su postgres -c "psql -qc \"alter role qintra createdb createrole\""
    else
        as_root su postgres -c "psql -qc \"create role qintra login password 'qintra' createdb createrole\""
    fi
    export QINTRA_TEST_PG="host=127.0.0.1 port=5432 user=qintra password=qintra"
fi

# The wire decoding under libFuzzer for a fixed time (QINTRA_FUZZ_SECONDS, 0 skips
# it), built with clang beside the main build. A crash fails the run and leaves
# its input in the crashes folder: keep it in tests/appserver/fuzz-regressions/
# with the fix, where the tests replay it.
fuzz_seconds="${QINTRA_FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" -gt 0 ]; then
    phase "fuzz build and run (${fuzz_seconds} s)"
    fuzz_build="$BUILD-fuzz"
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$fuzz_build" -G Ninja -DQINTRA_FUZZ=ON $LAUNCHER \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build "$fuzz_build" -j "$(nproc)" --target fuzz_wire
    mkdir -p "$fuzz_build/corpus" "$fuzz_build/crashes"
    if ! "$fuzz_build/appserver/fuzz/fuzz_wire" -max_total_time="$fuzz_seconds" -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$fuzz_build/crashes/" "$fuzz_build/corpus" \
        "$ROOT/appserver/fuzz/seeds" "$ROOT/tests/appserver/fuzz-regressions" \
        > "$fuzz_build/fuzz.log" 2>&1; then
        tail -n 60 "$fuzz_build/fuzz.log"
        echo "fuzz_wire failed; the input is in $fuzz_build/crashes/" >&2
        exit 1
    fi
    grep -E '^Done [0-9]+ runs' "$fuzz_build/fuzz.log"
fi

# The server and the data layer once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (QINTRA_SANITIZE=0 skips it): the classes that drive
# the server's SQL, frames, files and company walls, not the slow timing ones.
if [ "${QINTRA_SANITIZE:-1}" = 1 ]; then
    phase "sanitizer build"
    sanitize_build="$BUILD-sanitize"
    sanitizers="-fsanitize=address,undefined"
    cmake -S "$ROOT" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER \
        -DCMAKE_CXX_FLAGS="$sanitizers -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
        > /dev/null
    cmake --build "$sanitize_build" -j "$(nproc)" --target appserver test_appserver test_platform
    phase "sanitizer tests"
    (cd "$sanitize_build" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j 4 \
        -R '^test_platform\.|^test_appserver\.Test(BackendsAlike|BadFrames|WireFormat|FuzzRegressions|Isolation|TransferFolders|ResourceBounds)$' \
        -E 'TestLostServer')
fi

phase "main tests"
cd "$BUILD"
ctest --output-on-failure -j 4 "$@"
