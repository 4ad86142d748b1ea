#!/usr/bin/env bash
# Runs a program of the suite against the test peers on this machine.
#   scripts/run.sh korvane    the trading client against the test trading server on loopback,
#                             demonstration user C001, password demo123
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
    echo "usage: scripts/run.sh korvane" >&2
    exit 2
}

[ $# -ge 1 ] || usage
case "$1" in
korvane) ;;
*) usage ;;
esac

if [ ! -x build/bin/Korvane ] || [ ! -x build/tests/trade_server ]; then
    [ -f build/build.ninja ] || cmake -S . -B build -G Ninja
    cmake --build build -j4 --target Korvane trade_server_main
fi

user=C001
password=demo123
dir="$root/build/run/korvane"
mkdir -p "$dir"
# Keys of the demonstration: the server's certificate and the client's key, made once.
if [ ! -f "$dir/client.pfx" ]; then
    openssl req -x509 -newkey rsa:1024 -nodes -days 3650 -subj /CN=server \
        -keyout "$dir/server.key" -out "$dir/server.crt" 2>/dev/null
    openssl req -x509 -newkey rsa:1024 -nodes -days 3650 -subj /CN=client \
        -keyout "$dir/client.key" -out "$dir/client.crt" 2>/dev/null
    openssl pkcs12 -export -inkey "$dir/client.key" -in "$dir/client.crt" \
        -out "$dir/client.pfx" -passout pass:907158
fi

digest=$(printf %s "$password" | md5sum | cut -d' ' -f1)
rm -f "$dir/ctl" "$dir/ports"
mkfifo "$dir/ctl"
build/tests/trade_server --server-key "$dir/server.key" --client-cert "$dir/client.crt" \
    --account "$user" "$digest" --demo <"$dir/ctl" >"$dir/ports" &
server=$!
exec 3>"$dir/ctl"
stop() {
    exec 3>&- || true
    wait "$server" 2>/dev/null || true
    rm -f "$dir/ctl"
}
trap stop EXIT

for _ in $(seq 50); do
    [ -s "$dir/ports" ] && break
    sleep 0.1
done
auth=$(awk '{print $2}' "$dir/ports")
[ -n "$auth" ] || { echo "the test trading server did not start" >&2; exit 1; }

# The program folder: the shipped Config.ini with the login server of this run.
sed "s/^\[Info\]\r\?$/[Info]\nLOGIN.ip=127.0.0.1:$auth/" dist/Config.ini >"$dir/Config.ini"
printf '[Info]\r\nAllNames=客户号∧\r\nAllTypes=1∧\r\n' | iconv -f UTF-8 -t GB18030 >"$dir/LoginType.ini"
[ -f "$dir/config_user.ini" ] || printf '[Display]\r\nScreenTimeout=0\r\n' >"$dir/config_user.ini"

echo "test trading server on 127.0.0.1:$auth; log in as $user with the password $password"
SUITE_PROGRAM_FOLDER="$dir" build/bin/Korvane
