#!/usr/bin/env bash
# Installs, builds and runs every test, on SQLite and on a local PostgreSQL.
source "$(dirname "$0")/common.sh"
install_packages
build_all

# PostgreSQL for the tests: the local cluster, a role for the test databases.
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
    as_root su postgres -c "psql -qtAc \"select 1 from pg_roles where rolname='qintra'\"" | grep -q 1 ||
        as_root su postgres -c "psql -qc \"create role qintra login password 'qintra' createdb\""
    export QINTRA_TEST_PG="host=127.0.0.1 port=5432 user=qintra password=qintra"
fi

cd "$BUILD"
ctest --output-on-failure -j 2 "$@"
