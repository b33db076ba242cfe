#!/usr/bin/env bash
# The reference server on SQLite and on PostgreSQL side by side, with one
# instance and with two behind HAProxy: the customer list read, the customer
# create and the order create, with wrk at 50 connections on loopback, the
# setups alternating round by round. Then the statements (each one round trip
# to the database) one request of each kind makes PostgreSQL run
# (statements.py), and where the machine's CPU went: microseconds of CPU
# time per request in the server instances, in PostgreSQL's processes and
# in HAProxy, and how busy all cores were. Printed, never asserted.
#
#   bench/server/backends.sh [BUILD_DIR] [SECONDS_PER_RUN] [ROUNDS]
#
# PostgreSQL is a throw-away cluster (scripts/pg-test-cluster), removed at
# the end. The two instances sit behind HAProxy (Debian's package, run here
# as a process with a generated configuration), which the server trusts for
# the client's address (--trusted-proxy). Two instances over one SQLite file
# are not a supported setup (the file is one instance's), so SQLite runs with
# one. The ratio is the rate against SQLite's in the same run.
# Nothing leaves 127.0.0.1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
rounds=${3:-3}
connections=50
threads=2

server_bin="$build/server/spinwell-server"
[ -x "$server_bin" ] || { echo "no spinwell-server in $build/server" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing: apt-get install wrk" >&2; exit 1; }
command -v haproxy >/dev/null || { echo "haproxy is missing: apt-get install haproxy" >&2; exit 1; }

work="$here/work-backends"
rm -rf "$work" && mkdir -p "$work/sqlite" "$work/pg"
pids=()
declare -A pid_of
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$root/scripts/pg-test-cluster" stop "$work/cluster" || true
}
trap cleanup EXIT

"$root/scripts/pg-test-cluster" start "$work/cluster"
# The password goes through the environment, out of the process list.
pg_address=$(cat "$work/cluster/address")
export SPINWELL_DB_PASSWORD
SPINWELL_DB_PASSWORD=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.urlsplit(sys.argv[1]).password)' "$pg_address")
pg_address=${pg_address/:$SPINWELL_DB_PASSWORD@/@}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start() { # name --db-value [options]: starts one server, its port in $work/name.port
  local name=$1 db=$2
  shift 2
  "$server_bin" --port 0 --db "$db" --files "$work/uploads" --demo --access-ttl 86400 "$@" \
    > "$work/$name.out" 2> "$work/$name.err" &
  pids+=($!)
  pid_of[$name]=$!
  for _ in $(seq 300); do grep -q "listening on" "$work/$name.out" && break; sleep 0.1; done
  sed -n 's/^listening on http:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/$name.out" > "$work/$name.port"
  [ -s "$work/$name.port" ] || { echo "$name did not start" >&2; cat "$work/$name.err" >&2; exit 1; }
}

start sqlite "$work/sqlite/spinwell.db"
start pg-a "$pg_address"
# HAProxy connects from 127.0.0.1 and names the client in X-Forwarded-For.
start pg-b "$pg_address" --trusted-proxy 127.0.0.1
start pg-c "$pg_address" --trusted-proxy 127.0.0.1
sqlite_port=$(cat "$work/sqlite.port")
pg_port=$(cat "$work/pg-a.port")
balancer_port=$(free_port)
cat > "$work/haproxy.cfg" <<CFG
global
    nbthread 1
    maxconn 2000
defaults
    mode http
    option forwardfor
    timeout connect 5s
    timeout client 30s
    timeout server 30s
    timeout http-keep-alive 30s
frontend spinwell
    bind 127.0.0.1:$balancer_port
    default_backend instances
backend instances
    balance roundrobin
    server b 127.0.0.1:$(cat "$work/pg-b.port") maxconn 100
    server c 127.0.0.1:$(cat "$work/pg-c.port") maxconn 100
CFG
haproxy -f "$work/haproxy.cfg" -db > "$work/haproxy.log" 2>&1 &
pids+=($!)
pid_of[haproxy]=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$balancer_port/" && break; sleep 0.1; done

mapfile -t seeded < <(python3 "$here/seed.py" "$sqlite_port" "$work/sqlite")
sqlite_cookie=${seeded[0]}
mapfile -t seeded < <(python3 "$here/seed.py" "$pg_port" "$work/pg")
# The session made on one PostgreSQL instance serves on the others too.
pg_cookie=${seeded[0]}

cat > "$work/order.json" <<'JSON'
{"codCliente": 1, "codTabelacao": 1, "flgSituacaoPedido": "E", "valorTotal": 45.5,
 "flgFormaEntrega": "R", "flgSituacaoPagamento": "P", "isActive": "Y",
 "produtos": [
  {"rol": 0, "item": 1, "codProduto": 1, "marca": "Marca", "cor": "AZUL_MARINHO", "descricaoCor": "",
   "urlFoto": "", "flgTipoServico": "LS", "preco": 20.5, "quantidade": 1, "tipoPrecificacao": "T"},
  {"rol": 0, "item": 2, "codProduto": 2, "marca": "", "cor": "BRANCO", "descricaoCor": "",
   "urlFoto": "", "flgTipoServico": "SE", "preco": 25.0, "quantidade": 1, "tipoPrecificacao": "T"}]}
JSON

body_of() { # path: the file a POST to it sends
  case "$1" in
    /api/Pedidos/*) echo "$work/order.json" ;;
    *) echo "$work/pg/create-reference.json" ;;
  esac
}

run_wrk() { # url method cookie connections
  local args=(-t"$threads" -c"$4" -d"${seconds}s" --timeout 5s -H "Cookie: $3")
  if [ "$2" = POST ]; then
    ORDER_BODY=$(body_of "/${1#http://*/}") wrk "${args[@]}" -s <(cat "$here/order.lua" "$here/report.lua") "$1" \
      | sed -n 's/^RESULT //p'
  else
    wrk "${args[@]}" -s "$here/report.lua" "$1" | sed -n 's/^RESULT //p'
  fi
}

ticks() { # pid...: CPU time (user and system) of these processes, in clock ticks
  local total=0 pid fields
  for pid in "$@"; do
    # The fields after the command name, which may hold spaces.
    fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    set -- $fields
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}

postgres_pids() { # every process of the throw-away cluster
  local postmaster
  postmaster=$(head -1 "$(cat "$work/cluster/folder")/data/postmaster.pid")
  echo "$postmaster" $(pgrep -P "$postmaster")
}

busy_and_total() { # the machine's busy and total clock ticks so far, over all cores
  # user nice system idle iowait irq softirq steal; the guest times are in user already
  awk '/^cpu /{ total = 0; for (i = 2; i <= 9; i++) total += $i; print total - $5 - $6, total }' /proc/stat
}

measure() { # setup path method -> "rps p50 p99 non2xx errors server_us postgresql_us balancer_us busy%"
  local servers=() url cookie
  case "$1" in
    sqlite-1) servers=("${pid_of[sqlite]}"); url="http://127.0.0.1:$sqlite_port$2"; cookie=$sqlite_cookie ;;
    postgresql-1) servers=("${pid_of[pg-a]}"); url="http://127.0.0.1:$pg_port$2"; cookie=$pg_cookie ;;
    postgresql-2) servers=("${pid_of[pg-b]}" "${pid_of[pg-c]}"); url="http://127.0.0.1:$balancer_port$2"
      cookie=$pg_cookie ;;
  esac
  local before after result
  # PostgreSQL's processes are listed anew each time: a backend started
  # during the run counts from zero.
  before="$(ticks "${servers[@]}") $(ticks $(postgres_pids)) $(ticks "${pid_of[haproxy]}") $(busy_and_total)"
  result=$(run_wrk "$url" "$3" "$cookie" "$connections")
  after="$(ticks "${servers[@]}") $(ticks $(postgres_pids)) $(ticks "${pid_of[haproxy]}") $(busy_and_total)"
  python3 - "$result" "$before" "$after" "$seconds" "$(getconf CLK_TCK)" <<'PY'
import sys
result, before, after, seconds, hertz = sys.argv[1], *map(str.split, sys.argv[2:4]), float(sys.argv[4]), int(sys.argv[5])
spent = [int(a) - int(b) for a, b in zip(after, before)]
requests = float(result.split()[0]) * seconds
per_request = [ticks / hertz / requests * 1e6 if requests else 0 for ticks in spent[:3]]
print(result, *(f"{us:.0f}" for us in per_request), f"{100 * spent[3] / spent[4]:.0f}")
PY
}

setups=(sqlite-1 postgresql-1 postgresql-2)
# case | path | method; the creates come last, as they grow the tables
cases=(
  "customer list|/api/Clientes/v1?pageNum=2&itemsPerPage=10|GET"
  "customer create|/api/Clientes/v1|POST"
  "order create|/api/Pedidos/v1|POST"
)

declare -A sum
for entry in "${cases[@]}"; do
  IFS='|' read -r name path method <<<"$entry"
  for round in $(seq "$rounds"); do
    for setup in "${setups[@]}"; do
      r=$(measure "$setup" "$path" "$method")
      echo "round $round  $name  $setup: $r" >&2
      sum["$name|$setup"]+="$r;"
    done
  done
done

# Statements per request on PostgreSQL, as PostgreSQL logs them.
pg_log="$(cat "$work/cluster/folder")/server.log"
declare -A statements
for entry in "${cases[@]}"; do
  IFS='|' read -r name path method <<<"$entry"
  body=()
  [ "$method" = POST ] && body=("$(body_of "$path")")
  statements["$name"]=$(python3 "$here/statements.py" "$(cat "$work/cluster/address")" "$pg_log" \
    "http://127.0.0.1:$pg_port$path" "$method" "$pg_cookie" "${body[@]}")
done

# What PostgreSQL alone allows on this machine: the same number of round
# trips per request, each a trivial statement, from pgbench over as many
# connections as one instance keeps (one per request thread, 4 by default),
# with no HTTP and no server in between. With that many round trips a
# request, no server passes this rate here.
pgbench=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)/pgbench
declare -A floor
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$entry"
  trips=$(printf '%.0f' "${statements[$name]}")
  if [ -x "$pgbench" ] && [ "$trips" -gt 0 ]; then
    printf 'SELECT 1;\n%.0s' $(seq "$trips") > "$work/trips.sql"
    floor["$name"]=$("$pgbench" -n -M prepared -c 4 -j "$threads" -T "$seconds" -f "$work/trips.sql" \
      "$(cat "$work/cluster/address")" 2>/dev/null | sed -n 's/^tps = \([0-9.]*\).*/\1/p')
  fi
done

printf '\n%-16s %-11s %-10s %9s %9s %9s %8s %7s %11s %10s %10s %10s %5s\n' case database instances "req/s" \
  "p50 ms" "p99 ms" failures ratio statements "server us" "pg us" "haproxy us" busy
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$entry"
  for setup in "${setups[@]}"; do
    python3 - "$name" "$setup" "${sum[$name|$setup]}" "${sum[$name|sqlite-1]}" "${statements[$name]}" <<'PY'
import statistics, sys
name, setup, text, sqlite_text, statements = sys.argv[1:6]
def parse(text):
    rows = [list(map(float, r.split())) for r in text.split(";") if r.strip()]
    # median of the rounds for rates and latencies; failures summed
    medians = [statistics.median(c) for c in zip(*rows)]
    return medians[:3] + [int(sum(r[3] + r[4] for r in rows))] + medians[5:]
rate, p50, p99, failures, server_us, pg_us, balancer_us, busy = parse(text)
ratio = rate / parse(sqlite_text)[0]
database, instances = setup.rsplit("-", 1)
if instances == "2":
    instances = "2+haproxy"
shown = statements if database == "postgresql" else "-"
used = lambda us, shown: f"{us:10.0f}" if shown else f"{'-':>10}"
print(f"{name:<16} {database:<11} {instances:<10} {rate:9.0f} {p50:9.2f} {p99:9.2f} {failures:8d} "
      f"{ratio:6.2f}x {shown:>11} {server_us:10.0f} {used(pg_us, database == 'postgresql')} "
      f"{used(balancer_us, instances != '1')} {busy:4.0f}%")
PY
  done
done
echo
printf '%-16s %11s %9s %7s\n' "PostgreSQL alone" statements "req/s" ratio
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$entry"
  [ -n "${floor[$name]:-}" ] || continue
  python3 -c 'import statistics, sys
name, trips, rate, sqlite = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
sqlite_rate = statistics.median(float(r.split()[0]) for r in sqlite.split(";") if r.strip())
print(f"{name:<16} {trips:>11} {rate:9.0f} {rate / sqlite_rate:6.2f}x")' \
    "$name" "${statements[$name]}" "${floor[$name]}" "${sum[$name|sqlite-1]}"
done
