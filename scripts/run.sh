#!/usr/bin/env bash
# Runs a program of the suite against the test peers on this machine.
#   scripts/run.sh korvane [KORVANE ARGUMENTS]
#                             the trading client against the test trading server on loopback,
#                             demonstration user C001, password demo123
#   scripts/run.sh quotation [SIMULATOR OPTIONS] [-- QUOTATION ARGUMENTS]
#                             the quotation client against the exchange simulator on loopback
#                             (options as build/tests/quote_server takes them: --seed N,
#                             --instruments N, --push-ms N, ...), with the trading client and
#                             the test trading server in the same program folder ("交易委托")
# SUITE_BUILD_DIR names another build folder (default build), SUITE_RUN_ROOT another folder for
# the program folders (default <build>/run); SUITE_QUOTATION_PROGRAM another quotation program
# (the end-to-end test runs the probe build of Quotation through this script).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# The build to run and where the program folders go (the tests point both elsewhere).
build=${SUITE_BUILD_DIR:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
run_root=${SUITE_RUN_ROOT:-$build/run}

usage() {
    echo "usage: scripts/run.sh korvane [KORVANE ARGUMENTS]" >&2
    echo "       scripts/run.sh quotation [SIMULATOR OPTIONS] [-- QUOTATION ARGUMENTS]" >&2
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
            [ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
            cmake --build "$build" -j4 --target "$@"
            return
        fi
    done
}

# Starts a test peer NAME with its standard input on a pipe of the program folder $dir, which
# ends it when this script ends; its first output line ("... port[s] ...") goes to
# $dir/NAME.ports.
peers=()
peer_fds=()
start_peer() {
    local name=$1 fd pid
    shift
    rm -f "$dir/$name.ctl" "$dir/$name.ports"
    mkfifo "$dir/$name.ctl"
    "$@" <"$dir/$name.ctl" >"$dir/$name.ports" &
    pid=$!
    exec {fd}>"$dir/$name.ctl"
    peers+=("$pid")
    peer_fds+=("$fd")
    trap stop_peers EXIT
    for _ in $(seq 50); do
        [ -s "$dir/$name.ports" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
}
stop_peers() {
    local fd pid
    for fd in "${peer_fds[@]}"; do exec {fd}>&- || true; done
    for pid in "${peers[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -f "$dir"/*.ctl
}

korvane_user=C001
korvane_password=demo123

# The trading client's files in the program folder $dir, and the test trading server with the
# demonstration account started for it: the transport keys, Config.ini naming that server, the
# login types, the shipped column sets of the lists and queries.
setup_korvane() {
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
    digest=$(printf %s "$korvane_password" | md5sum | cut -d' ' -f1)
    start_peer trade_server "$build/tests/trade_server" --server-key "$dir/server.key" \
        --client-cert "$dir/client.crt" --account "$korvane_user" "$digest" --demo
    auth=$(awk '{print $2}' "$dir/trade_server.ports")
    [ -n "$auth" ] || { echo "the test trading server did not start" >&2; exit 1; }

    # The shipped Config.ini with the login server of this run; the column sets once (the
    # client keeps the customer's choices in them).
    sed "s/^\[Info\]\r\?$/[Info]\nLOGIN.ip=127.0.0.1:$auth/" dist/Config.ini >"$dir/Config.ini"
    cp -rn dist/QueryConfig "$dir/"
    printf '[Info]\r\nAllNames=客户号∧\r\nAllTypes=1∧\r\n' | iconv -f UTF-8 -t GB18030 >"$dir/LoginType.ini"
    [ -f "$dir/config_user.ini" ] || printf '[Display]\r\nScreenTimeout=0\r\n' >"$dir/config_user.ini"
    echo "test trading server on 127.0.0.1:$auth; log in as $korvane_user with the password $korvane_password"
}

run_korvane() {
    build_missing "$build/bin/Korvane $build/tests/trade_server" Korvane trade_server_main
    dir="$run_root/korvane"
    mkdir -p "$dir"
    setup_korvane
    SUITE_PROGRAM_FOLDER="$dir" "$build/bin/Korvane" "$@"
}

run_quotation() {
    build_missing "$build/bin/Quotation $build/bin/libLinvora.so $build/tests/quote_server \
        $build/tools/quote_run_settings $build/sample-data/stamp $build/bin/Setting/pyjc.dat \
        $build/bin/Korvane $build/tests/trade_server" \
        Quotation Linvora quote_server_main quote_run_settings sample_data_files pinyin_table_file \
        Korvane trade_server_main
    # The formula library is optional: the client runs without it.
    [ -f "$build/bin/libZelcor.so" ] || cmake --build "$build" -j4 --target Zelcor >/dev/null 2>&1 || true

    dir="$run_root/quotation"
    mkdir -p "$dir"
    # The shipped files and the sample data once (the client keeps them current afterwards),
    # the libraries and the trading client as links to the build's.
    cp -rn dist/. "$dir/"
    local d lib port
    for d in Setting data InitDat FenshiDat; do
        if [ -d "$build/bin/$d" ]; then cp -rn "$build/bin/$d" "$dir/"; fi
    done
    for lib in "$build/bin/libLinvora.so" "$build/bin/libZelcor.so" "$build/bin/Korvane"; do
        if [ -f "$lib" ]; then ln -sf "$lib" "$dir/"; fi
    done
    # The trading client shares the program folder: "交易委托" starts it docked from there (a
    # running copy is ended when Quotation starts).
    setup_korvane
    [ -f "$dir/iconfig.ini" ] ||
        printf '[ICONFIG]\r\nORDER=Korvane\r\nTradeExeName=Korvane\r\n' >"$dir/iconfig.ini"

    local simulator=() arg
    while [ $# -gt 0 ]; do
        arg=$1
        shift
        [ "$arg" = -- ] && break
        simulator+=("$arg")
    done
    start_peer quote_server "$build/tests/quote_server" "${simulator[@]}"
    port=$(awk '{print $2}' "$dir/quote_server.ports")
    [ -n "$port" ] || { echo "the exchange simulator did not start" >&2; exit 1; }
    # Communication.ini: the simulator as the current quote server, logged in at start-up.
    "$build/tools/quote_run_settings" --folder "$dir" --server "127.0.0.1:$port"

    echo "exchange simulator on 127.0.0.1:$port; close the Quotation window to stop all"
    SUITE_PROGRAM_FOLDER="$dir" "${SUITE_QUOTATION_PROGRAM:-$build/bin/Quotation}" "$@"
}

"run_$mode" "$@"
