#!/usr/bin/env bash
# The start command's port (scripts/common.sh: start_port, start_appserver): a port taken by
# another program is told and nothing is started; another port given is used, written into
# the server's settings, and answered on before the command says it started; an appserver of
# the same checkout already running on the port is told and kept, one running on another port
# is told and not doubled.
source "$(dirname "$0")/../../scripts/common.sh"
APPSERVER="$1"
unset QINTRA_PORT
WORK=$(mktemp -d)
started=()
finish() {
    for pid in "${started[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    rm -rf "$WORK"
}
trap finish EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts an appserver of another checkout on a port the system gives: other_pid, other_port.
other_appserver() {
    local folder="$WORK/$1"
    mkdir -p "$folder"
    printf '[server]\naddress=127.0.0.1\nport=0\n' > "$folder/appserver.ini"
    chmod 600 "$folder/appserver.ini"
    "$APPSERVER" --config "$folder/appserver.ini" > "$folder/appserver.log" 2>&1 &
    other_pid=$!
    started+=("$other_pid")
    until grep -q '^appserver listening on ' "$folder/appserver.log"; do
        process_runs "$other_pid" || fail "the other appserver did not start"
        sleep 0.1
    done
    other_port=$(sed -n 's/^appserver listening on .*:\([0-9]*\)$/\1/p' "$folder/appserver.log")
}

# The port chosen: an argument over the environment over 8000; anything else refused.
[ "$(start_port)" = 8000 ] || fail "default port"
[ "$(start_port --port 8001)" = 8001 ] || fail "--port N"
[ "$(start_port --port=8002)" = 8002 ] || fail "--port=N"
[ "$(QINTRA_PORT=8003 start_port)" = 8003 ] || fail "QINTRA_PORT"
[ "$(QINTRA_PORT=8003 start_port --port 8004)" = 8004 ] || fail "the argument over QINTRA_PORT"
for wrong in "--port x" "--port 0" "--port 65536" "--port" "8001"; do
    # shellcheck disable=SC2086
    if (start_port $wrong > /dev/null 2>&1); then fail "accepted: $wrong"; fi
done

RUN="$WORK/run"
mkdir -p "$RUN"
INI="$RUN/appserver.ini"

# Taken by another program: told, and no appserver of this checkout runs.
other_appserver taken
taken=$other_port
if start_appserver "$APPSERVER" "$INI" "$taken" > "$WORK/out" 2> "$WORK/err"; then
    fail "started on a taken port"
fi
grep -q "port $taken on 127.0.0.1 is taken by another program" "$WORK/err" || fail "$(cat "$WORK/err")"
! pgrep -xf "$APPSERVER --config $INI" > /dev/null || fail "an appserver runs after all"

# Another port given: a port free now (the system gave it to a server that has ended).
other_appserver probe
probe=$other_port
kill "$other_pid"
wait "$other_pid" || true
start_appserver "$APPSERVER" "$INI" "$probe" > "$WORK/out" 2> "$WORK/err" || fail "$(cat "$WORK/err")"
ours=$(pgrep -xf "$APPSERVER --config $INI") || fail "no appserver of this checkout runs"
started+=("$ours")
grep -q "^appserver started on 127.0.0.1:$probe " "$WORK/out" || fail "$(cat "$WORK/out")"
port_answers "$probe" || fail "nothing answers on $probe"
"$APPSERVER" --config "$INI" show | grep -q "^listen: 127.0.0.1:$probe$" || fail "settings"

# Started again on that port: the running one is told and kept.
start_appserver "$APPSERVER" "$INI" "$probe" > "$WORK/out" 2> "$WORK/err" || fail "$(cat "$WORK/err")"
grep -q "already running on 127.0.0.1:$probe (process $ours)" "$WORK/out" || fail "$(cat "$WORK/out")"
# On another port: told, and no second server of the same settings.
if start_appserver "$APPSERVER" "$INI" "$taken" > "$WORK/out" 2> "$WORK/err"; then
    fail "a second appserver of this checkout"
fi
grep -q "already runs (process $ours) on port $probe, not $taken" "$WORK/err" || fail "$(cat "$WORK/err")"
[ "$(pgrep -xf "$APPSERVER --config $INI")" = "$ours" ] || fail "the running appserver changed"
echo "PASS"
