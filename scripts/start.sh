#!/usr/bin/env bash
# Installs, builds, creates the demonstration company when there is none,
# starts appserver on 127.0.0.1:8000 and then the program against it.
source "$(dirname "$0")/common.sh"
install_packages
# Only the programs this script starts, and the updater beside them; the tests build in test.sh.
build_all --target appserver print upgrade

RUN="$ROOT/run"
mkdir -p "$RUN"
APPSERVER="$BUILD/appserver/appserver"
INI="$RUN/appserver.ini"
if ! "$APPSERVER" --config "$INI" show | grep -q '^company demo:'; then
    "$APPSERVER" --config "$INI" create demo --demo
    head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$RUN/demo.secret"
    chmod 600 "$RUN/demo.secret"
    "$APPSERVER" --config "$INI" secret demo < "$RUN/demo.secret"
fi
PRINT="$BUILD/client/print"
# The program's Config.dat points at this server with the demonstration company.
"$PRINT" --write-config 127.0.0.1 8000 demo < "$RUN/demo.secret"

if pgrep -f "appserver --config $INI" > /dev/null; then
    echo "appserver is already running"
else
    nohup "$APPSERVER" --config "$INI" > "$RUN/appserver.log" 2>&1 &
    sleep 1
    echo "appserver started on 127.0.0.1:8000 (log: $RUN/appserver.log)"
fi

# The administrator's first password is a setting of print.ini ([Security] AdminPassword).
first_password=$(sed -n 's/^AdminPassword=//p' "$BUILD/client/print.ini" 2>/dev/null | tr -d '\r' || true)
echo "Log in to the demonstration company as 系统管理员 with the first password" \
    "\"${first_password:-wub}\"; at that first login the program asks for a new one."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: appserver keeps running. From a desktop session start the program with:"
    echo "  $PRINT"
    exit 0
fi
"$PRINT" &
