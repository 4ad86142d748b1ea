#!/usr/bin/env bash
# Runs a program of the suite against the test peers on this machine.
#   scripts/run.sh korvane    the trading client against the test trading server on loopback,
#                             demonstration user C001, password demo123
#   scripts/run.sh quotation [SIMULATOR OPTIONS]
#                             the quotation client against the exchange simulator on loopback
#                             (options as build/tests/quote_server takes them: --seed N,
#                             --instruments N, --push-ms N, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
    echo "usage: scripts/run.sh korvane | quotation [SIMULATOR OPTIONS]" >&2
    exit 2
}

[ $# -ge 1 ] || usage
mode=$1
shift
case "$mode" in
korvane | quotation) ;;
*) usage ;;
esac

# Builds the targets when one of the files is missing.
build_missing() {
    local files=$1
    shift
    local f
    for f in $files; do
        if [ ! -e "$f" ]; then
            [ -f build/build.ninja ] || cmake -S . -B build -G Ninja
            cmake --build build -j4 --target "$@"
            return
        fi
    done
}

# Starts a test peer with its standard input on a pipe of the program folder $dir, which ends it
# when this script ends; its first output line ("... port[s] ...") goes to $dir/ports.
start_peer() {
    rm -f "$dir/ctl" "$dir/ports"
    mkfifo "$dir/ctl"
    "$@" <"$dir/ctl" >"$dir/ports" &
    server=$!
    exec 3>"$dir/ctl"
    trap stop_peer EXIT
    for _ in $(seq 50); do
        [ -s "$dir/ports" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
}
stop_peer() {
    exec 3>&- || true
    wait "$server" 2>/dev/null || true
    rm -f "$dir/ctl"
}

run_korvane() {
    build_missing "build/bin/Korvane build/tests/trade_server" Korvane trade_server_main
    local user=C001 password=demo123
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

    local digest auth
    digest=$(printf %s "$password" | md5sum | cut -d' ' -f1)
    start_peer build/tests/trade_server --server-key "$dir/server.key" \
        --client-cert "$dir/client.crt" --account "$user" "$digest" --demo
    auth=$(awk '{print $2}' "$dir/ports")
    [ -n "$auth" ] || { echo "the test trading server did not start" >&2; exit 1; }

    # The program folder: the shipped Config.ini with the login server of this run.
    sed "s/^\[Info\]\r\?$/[Info]\nLOGIN.ip=127.0.0.1:$auth/" dist/Config.ini >"$dir/Config.ini"
    printf '[Info]\r\nAllNames=客户号∧\r\nAllTypes=1∧\r\n' | iconv -f UTF-8 -t GB18030 >"$dir/LoginType.ini"
    [ -f "$dir/config_user.ini" ] || printf '[Display]\r\nScreenTimeout=0\r\n' >"$dir/config_user.ini"

    echo "test trading server on 127.0.0.1:$auth; log in as $user with the password $password"
    SUITE_PROGRAM_FOLDER="$dir" build/bin/Korvane
}

run_quotation() {
    build_missing "build/bin/Quotation build/bin/libLinvora.so build/tests/quote_server \
        build/tools/quote_run_settings build/sample-data/stamp build/bin/Setting/pyjc.dat" \
        Quotation Linvora quote_server_main quote_run_settings sample_data_files pinyin_table_file
    # The formula library is optional: the client runs without it.
    [ -f build/bin/libZelcor.so ] || cmake --build build -j4 --target Zelcor >/dev/null 2>&1 || true

    dir="$root/build/run/quotation"
    mkdir -p "$dir"
    # The shipped files and the sample data once (the client keeps them current afterwards),
    # the libraries as links to the build's.
    cp -rn dist/. "$dir/"
    local d lib port
    for d in Setting data InitDat FenshiDat; do
        if [ -d "build/bin/$d" ]; then cp -rn "build/bin/$d" "$dir/"; fi
    done
    for lib in build/bin/libLinvora.so build/bin/libZelcor.so; do
        if [ -f "$lib" ]; then ln -sf "$root/$lib" "$dir/$(basename "$lib")"; fi
    done

    start_peer build/tests/quote_server "$@"
    port=$(awk '{print $2}' "$dir/ports")
    [ -n "$port" ] || { echo "the exchange simulator did not start" >&2; exit 1; }
    # Communication.ini: the simulator as the current quote server, logged in at start-up.
    build/tools/quote_run_settings --folder "$dir" --server "127.0.0.1:$port"

    echo "exchange simulator on 127.0.0.1:$port; close the Quotation window to stop both"
    SUITE_PROGRAM_FOLDER="$dir" build/bin/Quotation
}

"run_$mode" "$@"
