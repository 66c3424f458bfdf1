#!/usr/bin/env bash
# Time server figures: requests/s against nginx serving a 19-byte file on the same machine (wrk,
# same threads and connections, keep-alive and "Connection: close"), then a real request's
# latency while 1,000 idle connections are held open (ab, and a probe of our own).
# Usage: scripts/bench-timeserver.sh [server binary; default: the release preset's]
# Settings: THREADS (server loops and nginx workers, 4), CONNS (wrk connections, 50),
# WRK_THREADS (4), DURATION (each wrk run, 5s), ROUNDS (runs of each, taken turn about; the
# median counts, 3), IDLE (idle connections, 1000).
set -euo pipefail
cd "$(dirname "$0")/.."

THREADS=${THREADS:-4}
CONNS=${CONNS:-50}
WRK_THREADS=${WRK_THREADS:-4}
DURATION=${DURATION:-5s}
ROUNDS=${ROUNDS:-3}
IDLE=${IDLE:-1000}

# Bench tools only; the game and its tests never need them.
need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx-light)
command -v ab >/dev/null || need+=(apache2-utils)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

server=${1:-}
if [ -z "$server" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 3 --target quorrel-timeserver >/dev/null
  server=build/release/app/timeserver/quorrel-timeserver
fi
server=$(realpath "$server")

tmp=$(mktemp -d /tmp/quorrel-bench-ts.XXXXXX)
chmod 755 "$tmp"  # nginx's workers run as another user and must read the file
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# --- nginx, from a configuration of its own, never the system's service.
mkdir -p "$tmp/www"
printf '2030:12:25:10:30:00' >"$tmp/www/time"  # 19 bytes, the size of our reply
chmod 644 "$tmp/www/time"
ngport=$(free_port)
cat >"$tmp/nginx.conf" <<EOF
worker_processes $THREADS;
daemon off;
pid $tmp/nginx.pid;
error_log $tmp/nginx-error.log;
events { worker_connections 8192; }
http {
  default_type text/plain;
  # Both servers log every request, batched alike.
  access_log $tmp/nginx-access.log combined buffer=64k flush=1s;
  keepalive_requests 10000000;
  client_body_temp_path $tmp/body;
  proxy_temp_path $tmp/proxy;
  fastcgi_temp_path $tmp/fastcgi;
  uwsgi_temp_path $tmp/uwsgi;
  scgi_temp_path $tmp/scgi;
  server {
    listen 127.0.0.1:$ngport backlog=4096;
    location / { root $tmp/www; }
  }
}
EOF
"$NGINX" -c "$tmp/nginx.conf" -p "$tmp" -e "$tmp/nginx-error.log" &
pids+=($!)

# --- ours. An older build may not know the newer flags.
start_ours() {
  local port=$1
  shift
  local args=(--port "$port")
  "$server" --help 2>&1 | grep -q -- --threads && args+=(--threads "$THREADS")
  "$server" "${args[@]}" "$@" >"$tmp/ts.out" 2>>"$tmp/ts.log" &
  ts_pid=$!
  pids+=($ts_pid)
  for _ in $(seq 100); do grep -q listening "$tmp/ts.out" 2>/dev/null && return; sleep 0.05; done
  echo "the time server did not start" >&2
  exit 1
}
tsport=$(free_port)
start_ours "$tsport"
sleep 0.5
ours_url="http://127.0.0.1:$tsport/gameserver/quorrel/servertimestamp.php"
nginx_url="http://127.0.0.1:$ngport/time"
curl -sf "$ours_url" >/dev/null
curl -sf "$nginx_url" >/dev/null

rps() {  # url, extra wrk arguments...
  local url=$1
  shift
  local out
  out=$(wrk -t"$WRK_THREADS" -c"$CONNS" -d"$DURATION" "$@" "$url" 2>&1)
  echo "$out" >>"$tmp/wrk.log"
  [ "$url" = "$ours_url" ] && echo "$out" | awk '/requests in/ {print $1}' >>"$tmp/ours-requests"
  local errors
  errors=$(echo "$out" | grep -E 'Non-2xx|Socket errors' | tr -s ' ' | tr '\n' ';' || true)
  [ -n "$errors" ] && echo "    $url: $errors" >&2
  echo "$out" | awk '/Requests\/sec/ {print $2}'
}

echo "server: $server"
echo "wrk -t$WRK_THREADS -c$CONNS -d$DURATION, median of $ROUNDS; $THREADS server threads, $THREADS nginx workers"
for mode in keep-alive close; do
  extra=()
  [ "$mode" = close ] && extra=(-H "Connection: close")
  # Turn about, so that a change in the machine's load falls on both alike.
  ours_runs=() theirs_runs=()
  for _ in $(seq "$ROUNDS"); do
    ours_runs+=("$(rps "$ours_url" "${extra[@]}")")
    theirs_runs+=("$(rps "$nginx_url" "${extra[@]}")")
  done
  ours=$(printf '%s\n' "${ours_runs[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  theirs=$(printf '%s\n' "${theirs_runs[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  python3 -c "import sys; o,t=float(sys.argv[2]),float(sys.argv[3]); print(f'{sys.argv[1]:>10}: ours {o:>10.0f} req/s   nginx {t:>10.0f} req/s   ours/nginx {100*o/t:5.1f} %')" \
    "$mode" "$ours" "$theirs"
  echo "            runs: ours ${ours_runs[*]}; nginx ${theirs_runs[*]}"
done
# Every request answered has its line once the server is stopped.
kill -TERM "$ts_pid"
wait "$ts_pid" 2>/dev/null || true
logged=$(grep -c 'timeserver: .* -> 200' "$tmp/ts.log" || true)
counted=$(awk '{n += $1} END {print n + 2}' "$tmp/ours-requests")  # and the two checks by curl
echo "log after SIGTERM: $logged request lines; wrk counted $counted replies (it misses those in flight at its end)"

# --- a real request while an idle crowd holds connections open.
cat >"$tmp/crowd.py" <<'PY'
# hold PORT COUNT ADDRESSES: keeps COUNT connections open from ADDRESSES loopback addresses, half
# of them with the start of a request sent, reopening any the server closes, until SIGTERM.
# probe PORT N: N requests one after another, each on a new connection; prints the latencies.
import selectors, signal, socket, statistics, sys, time

def hold(port, count, addresses):
    sel = selectors.DefaultSelector()
    stats = {"closed": 0}
    since = {}  # connection number -> when its connection was made
    def open_one(i):
        s = socket.socket()
        s.setblocking(False)
        s.bind((f"127.0.0.{2 + i % addresses}", 0))
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        sel.register(s, selectors.EVENT_WRITE, [i, False])
    for i in range(count):
        open_one(i)
    reopen = []
    running = True
    def stop(*_):
        nonlocal running
        running = False
    signal.signal(signal.SIGTERM, stop)
    last = 0
    while running:
        for key, _ in sel.select(0.2):
            s, (i, connected) = key.fileobj, key.data
            if not connected:
                if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR):
                    sel.unregister(s); s.close(); reopen.append((time.time() + 0.1, i)); continue
                if i % 2:
                    try:
                        s.send(b"GET /gameserver/quorrel/servertimestamp.php HTTP/1.1\r\nHost: x")
                    except OSError:
                        pass  # already shut: seen on the next read
                sel.modify(s, selectors.EVENT_READ, [i, True])
                since[i] = time.time()
                continue
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if not data:
                sel.unregister(s); s.close(); since.pop(i, None); stats["closed"] += 1
                reopen.append((time.time() + 0.1, i))
        now = time.time()
        due = [r for r in reopen if r[0] <= now]
        reopen = [r for r in reopen if r[0] > now]
        for _, i in due:
            open_one(i)
        if now - last > 0.5:
            last = now
            # Held: open for a second at least, not merely let in by the kernel's queue.
            held = sum(1 for t in since.values() if now - t >= 1)
            with open(sys.argv[5], "w") as f:
                f.write(f"{held} {stats['closed']}\n")

def probe(port, n):
    lat, failed = [], 0
    request = b"GET /gameserver/quorrel/servertimestamp.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
    give_up = time.time() + 120
    for _ in range(n):
        if time.time() > give_up:
            break
        t = time.perf_counter()
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
                s.sendall(request)
                data = b""
                while chunk := s.recv(4096):
                    data += chunk
            if data.startswith(b"HTTP/1.1 200"):
                lat.append((time.perf_counter() - t) * 1000)
                continue
        except OSError:
            pass
        failed += 1
    if lat:
        print(f"median {statistics.median(lat):.2f} ms, max {max(lat):.2f} ms over {len(lat)} requests, {failed} failed")
    else:
        print(f"no request answered, {failed} failed")

if sys.argv[1] == "hold":
    hold(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
else:
    probe(int(sys.argv[2]), int(sys.argv[3]))
PY

crowd() {  # label, addresses, extra server flags...
  local label=$1 addresses=$2
  shift 2
  tsport=$(free_port)
  start_ours "$tsport" "$@"
  python3 "$tmp/crowd.py" hold "$tsport" "$IDLE" "$addresses" "$tmp/crowd.state" &
  local crowd_pid=$!
  pids+=($crowd_pid)
  sleep 3
  echo "$label: idle crowd holds $(cut -d' ' -f1 "$tmp/crowd.state" 2>/dev/null || echo '?') of $IDLE connections"
  echo "  probe: $(python3 "$tmp/crowd.py" probe "$tsport" 500)"
  local ab_out
  # At most a minute: against a starved server ab would otherwise wait on for hours.
  ab_out=$(timeout 150 ab -q -r -s 30 -t 60 -n 1000 -c 1 "http://127.0.0.1:$tsport/gameserver/quorrel/servertimestamp.php" 2>&1 || true)
  echo "$ab_out" >>"$tmp/ab.log"
  local median longest failed complete
  complete=$(echo "$ab_out" | awk '/^Complete requests/ {print $3}')
  median=$(echo "$ab_out" | awk '$1=="50%" {print $2}')
  longest=$(echo "$ab_out" | awk '$1=="100%" {print $2}')
  failed=$(echo "$ab_out" | awk '/^Failed requests/ {print $3}')
  echo "  ab -t 60 -n 1000 -c 1: ${complete:-0} complete, median ${median:-?} ms, longest ${longest:-?} ms, failed ${failed:-?}"
  if [ -z "$complete" ]; then echo "$ab_out" | grep -iE 'error|timeout|refused' | head -2 | sed 's/^/    ab: /' || true; fi
  echo "  idle crowd at the end: $(awk '{print $1 " open, " $2 " closed by the server"}' "$tmp/crowd.state" 2>/dev/null)"
  kill "$crowd_pid" "$ts_pid" 2>/dev/null || true
  wait "$crowd_pid" "$ts_pid" 2>/dev/null || true
}

# Many clients (20 addresses): held open throughout, a header timeout past the run.
if "$server" --help 2>&1 | grep -q -- --header-timeout; then
  crowd "$IDLE idle from 20 addresses" 20 --header-timeout 600
  # One hostile address: the per-client cap turns the excess away, the rest time out.
  crowd "$IDLE idle from one address" 1
else
  crowd "$IDLE idle from 20 addresses" 20
fi
