#!/usr/bin/env bash
# Installs, builds, creates the demonstration company when there is none,
# starts appserver on 127.0.0.1 at the port chosen and then the program against it.
#   scripts/start.sh [--port N]      (or QINTRA_PORT=N scripts/start.sh; 8000 by default)
source "$(dirname "$0")/common.sh"
PORT=$(start_port "$@")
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
start_appserver "$APPSERVER" "$INI" "$PORT"
PRINT="$BUILD/client/print"
# The program's Config.dat points at this server with the demonstration company.
"$PRINT" --write-config 127.0.0.1 "$PORT" demo < "$RUN/demo.secret"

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
