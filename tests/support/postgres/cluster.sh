#!/usr/bin/env bash
# Starts or stops the private PostgreSQL cluster the ODBC tests use.
#   cluster.sh start STATE_DIR   writes STATE_DIR/fixture.env and an ODBC configuration
#   cluster.sh stop  STATE_DIR   stops the server and removes its data folder
# Without the server programs "start" writes no fixture.env, and the tests skip.
set -euo pipefail
action=$1
state=$2

stop() {
    [ -f "$state/fixture.env" ] || return 0
    # shellcheck disable=SC1091
    . "$state/fixture.env"
    if [ -d "${FELDWERK_PG_DATA:-}" ]; then
        run_as "$FELDWERK_PG_BIN/pg_ctl" -D "$FELDWERK_PG_DATA/cluster" -m immediate -w stop >/dev/null 2>&1 || true
        rm -rf "$FELDWERK_PG_DATA"
    fi
    rm -rf "$state"
}

run_as() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$action" in
stop)
    stop
    exit 0
    ;;
start) ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac

stop
umask 077
mkdir -p "$state"
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
driver=$(ls /usr/lib/*/odbc/psqlodbcw.so 2>/dev/null | head -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ -z "$driver" ]; then
    echo "PostgreSQL server programs or its ODBC driver not installed: the server tests skip"
    exit 0
fi
if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "no postgres account to run the server as: the server tests skip"
    exit 0
fi

data=$(mktemp -d /tmp/feldwerk-pg-XXXXXX)
chmod 700 "$data"
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$data"; fi
# A fresh password per run; no password is built into the tests.
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
superpw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$superpw" | run_as tee "$data/superpw" >/dev/null
run_as "$bin/initdb" -D "$data/cluster" -U feldwerk_admin --pwfile="$data/superpw" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$state/initdb.log" 2>&1

port=""
for candidate in $(seq 54320 54399); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then continue; fi
    if run_as "$bin/pg_ctl" -D "$data/cluster" -l "$data/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -c port=$candidate -c unix_socket_directories=$data -c fsync=off" \
        start >/dev/null 2>&1; then
        port=$candidate
        break
    fi
done
cat >"$state/fixture.env" <<ENV
FELDWERK_PG_BIN=$bin
FELDWERK_PG_DATA=$data
ENV
if [ -z "$port" ]; then
    echo "the PostgreSQL server did not start:" >&2
    cat "$data/server.log" >&2 || true
    exit 1
fi

run_as "$bin/psql" -h "$data" -p "$port" -U feldwerk_admin -d postgres -v ON_ERROR_STOP=1 -q \
    -v pw="$password" >/dev/null <<'SQL'
CREATE ROLE kemo LOGIN CREATEDB PASSWORD :'pw';
GRANT kemo TO feldwerk_admin;
CREATE DATABASE lager OWNER kemo;
SQL

mkdir -p "$state/odbc"
cat >"$state/odbc/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=$driver
INI
cat >"$state/odbc/odbc.ini" <<INI
[lager]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=lager
Username=kemo
INI
: >"$state/odbc/odbc-user.ini"
umask 077
cat >>"$state/fixture.env" <<ENV
FELDWERK_PG_PORT=$port
FELDWERK_PG_USER=kemo
FELDWERK_PG_PASSWORD=$password
FELDWERK_PG_DATABASE=lager
FELDWERK_PG_SOCKET=$data
ENV
echo "PostgreSQL cluster on 127.0.0.1:$port"
