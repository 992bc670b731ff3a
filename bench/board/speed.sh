#!/usr/bin/env bash
# The score board's speed beside nginx serving the same ten rows as a static file, on
# loopback, with wrk at 1, 16 and 64 connections (8 s each unless SECONDS_EACH says):
# reads of a full board, and posts to an open board (every post a new best, so each one
# is written and synced).
#   bench/board/speed.sh build/server/quorvex-board
#   STORE=postgresql bench/board/speed.sh ...              the boards in PostgreSQL
#   STORE=postgresql INSTANCES=4 bench/board/speed.sh ...  four instances on one database,
#       wrk's connections split over them (the rate is their sum, p99 the worst of four)
# Needs wrk and nginx (apt-get install wrk nginx-light), and postgresql for STORE. Starts
# every server on free ports or sockets in a temporary folder and stops them at the end.
set -euo pipefail
board=${1:?usage: speed.sh QUORVEX_BOARD_BINARY}
each=${SECONDS_EACH:-8}
conns=${CONNECTIONS:-1 16 64}
tmp=$(mktemp -d)
store=${STORE:-sqlite}
instances=${INSTANCES:-1}
board_pids=() nginx_started="" pg_started=""
pgbin=/usr/lib/postgresql/15/bin
as_pg=()
[[ $(id -u) -eq 0 ]] && as_pg=(runuser -u nobody --)
cleanup() {
    for pid in "${board_pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
    [[ -n $pg_started ]] && "${as_pg[@]}" "$pgbin/pg_ctl" -D "$tmp/pg/data" -m fast -w stop >/dev/null 2>&1 || true
    [[ -n $nginx_started ]] && nginx -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" -s stop 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

db="$tmp/board.db"
if [[ $store == postgresql ]]; then
    # A server of our own on a socket in the temporary folder, as an unprivileged user.
    mkdir -p "$tmp/pg" && chmod 755 "$tmp"
    [[ ${#as_pg[@]} -gt 0 ]] && chown nobody "$tmp/pg"
    "${as_pg[@]}" "$pgbin/initdb" -D "$tmp/pg/data" -A trust -U quorvex -E UTF8 >"$tmp/initdb.log" 2>&1
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$tmp/pg/data" -l "$tmp/pg/server.log" -w \
        -o "-k $tmp/pg -c listen_addresses='' -p 5432" start >/dev/null
    pg_started=1
    db="postgresql:///postgres?host=$tmp/pg&port=5432&user=quorvex"
fi

# wrk's connections all come from one address: the flood gate and the cap per address are
# opened wide (an older build without the cap is measured as it is).
limits=(--rate 100000000 --burst 100000000)
"$board" --help | grep -q -- --per-address && limits+=(--per-address 1000)
# The posts carry no run: an open board keeps them as posted (verification is measured by
# quorvex_board_verify).
"$board" --help | grep -q -- --open-boards && limits+=(--open-boards)
ports=()
for i in $(seq "$instances"); do
    "$board" --port 0 --db "$db" "${limits[@]}" >"$tmp/board$i.out" 2>"$tmp/board$i.err" &
    board_pids+=($!)
    for _ in $(seq 100); do grep -q listening "$tmp/board$i.err" && break; sleep 0.1; done
    ports+=("$(sed -n 's/.*listening on 127.0.0.1 port \([0-9]*\).*/\1/p' "$tmp/board$i.err")")
    [[ $i -eq 1 ]] && cp "$tmp/board1.out" "$tmp/board.out"
done
port=${ports[0]}
tag=$(sed -n 's/^board_tag_rush = //p' "$tmp/board.out")
ptag=$(sed -n 's/^board_tag_pacifism = //p' "$tmp/board.out")
base="http://127.0.0.1:$port/handle_score.php"
for i in $(seq 10); do
    curl -sf -X POST "$base?tagid=$tag&player=Pilot$i&score=$((i * 123457))" >/dev/null
done
curl -sf -X POST "$base?tagid=$tag&getscore=10" >"$tmp/ten.json"

# nginx with the reply as a file, with as many workers as the service has threads.
mkdir -p "$tmp/nginx/html" "$tmp/nginx/logs"
cp "$tmp/ten.json" "$tmp/nginx/html/ten.json"
# Started as root, nginx's workers read as nobody.
chmod 755 "$tmp" "$tmp/nginx" "$tmp/nginx/html"
chmod 644 "$tmp/nginx/html/ten.json"
nport=$(free_port)
cat >"$tmp/nginx/nginx.conf" <<CONF
worker_processes 4;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/logs/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    default_type application/json;
    server {
        listen 127.0.0.1:$nport;
        root $tmp/nginx/html;
    }
}
CONF
nginx -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf"
nginx_started=1
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nport/ten.json" && break; sleep 0.1; done
cmp -s <(curl -sf "http://127.0.0.1:$nport/ten.json") "$tmp/ten.json"

cat >"$tmp/read.lua" <<'LUA'
wrk.method = "POST"
LUA
cat >"$tmp/post.lua" <<'LUA'
-- Every post a new best of a player of its own: each one changes the board.
local n = 0
local id = 0
setup = function(thread) id = id + 1; thread:set("id", id) end
request = function()
    n = n + 1
    return wrk.format("POST", wrk.path .. "&player=w" .. id .. "p" .. n .. "&score=" .. n)
end
LUA

run() {  # what connections url [script]
    local threads=$(( $2 < 4 ? $2 : 4 ))
    local out
    out=$(wrk -t"$threads" -c"$2" -d"${each}s" --latency ${4:+-s "$4"} "$3")
    local rate p99 errors
    rate=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
    p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
    errors=$(grep -E "Non-2xx|Socket errors" <<<"$out" | tr '\n' ' ' || true)
    printf '%-22s %4d conns  %12s req/s  p99 %9s  %s\n' "$1" "$2" "$rate" "$p99" "$errors"
}

# The same over every instance at once, the connections split evenly.
run_all() {  # what connections path [script]
    [[ $instances -eq 1 ]] && { run "$1" "$2" "http://127.0.0.1:$port$3" "${4:-}"; return; }
    local per=$(( $2 / instances )) i
    (( per < 1 )) && per=1
    for i in "${!ports[@]}"; do
        wrk -t1 -c"$per" -d"${each}s" --latency ${4:+-s "$4"} "http://127.0.0.1:${ports[$i]}$3" >"$tmp/wrk$i.txt" &
    done
    wait $(jobs -p | grep -v -F -x -f <(printf '%s\n' "${board_pids[@]}")) 2>/dev/null || true
    local sum=0 worst=0 p
    sum=$(cat "$tmp"/wrk*.txt | awk '/Requests\/sec/ {s += $2} END {printf "%.2f", s}')
    worst=$(cat "$tmp"/wrk*.txt | awk '$1 == "99%" {v=$2; u=1; if (v ~ /us$/) u=0.001; if (v ~ /s$/ && v !~ /ms$/ && v !~ /us$/) u=1000; sub(/[a-z]+$/, "", v); v*=u; if (v > w) w=v} END {printf "%.2fms", w}')
    printf '%-22s %4d conns  %12s req/s  p99 %9s  (%d instances)\n' "$1" "$(( per * instances ))" "$sum" "$worst" "$instances"
    rm -f "$tmp"/wrk*.txt
}

echo "wrk ${each}s per run; board ($store, $instances instance(s)) and nginx on loopback, $(nproc) cores"
for c in $conns; do run "nginx ten rows" "$c" "http://127.0.0.1:$nport/ten.json"; done
for c in $conns; do run_all "board getscore=10" "$c" "/handle_score.php?tagid=$tag&getscore=10" "$tmp/read.lua"; done
for c in $conns; do run_all "board posts" "$c" "/handle_score.php?tagid=$ptag" "$tmp/post.lua"; done
