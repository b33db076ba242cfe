#!/usr/bin/env bash
# The reference server on SQLite and on PostgreSQL side by side, with one
# and with two instances: the customer list read and the order create, with
# wrk at 50 connections on loopback, the setups alternating round by round.
# Printed, never asserted.
#
#   bench/server/backends.sh [BUILD_DIR] [SECONDS_PER_RUN] [ROUNDS]
#
# PostgreSQL is a throw-away cluster (scripts/pg-test-cluster), removed at
# the end. Two instances share the 50 connections, 25 each (as a balancer
# spreading them evenly would): their rates add up, and the p99 shown is the
# higher of the two. Two instances over one SQLite file are not a supported
# setup (the file is one instance's), so SQLite runs with one.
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

work="$here/work-backends"
rm -rf "$work" && mkdir -p "$work/sqlite" "$work/pg"
pids=()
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

start() { # name --db-value: starts one server, its port in $work/name.port
  "$server_bin" --port 0 --db "$2" --files "$work/uploads" --demo --access-ttl 86400 \
    > "$work/$1.out" 2> "$work/$1.err" &
  pids+=($!)
  for _ in $(seq 300); do grep -q "listening on" "$work/$1.out" && break; sleep 0.1; done
  sed -n 's/^listening on http:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/$1.out" > "$work/$1.port"
  [ -s "$work/$1.port" ] || { echo "$1 did not start" >&2; cat "$work/$1.err" >&2; exit 1; }
}

start sqlite "$work/sqlite/spinwell.db"
start pg-a "$pg_address"
start pg-b "$pg_address"
sqlite_port=$(cat "$work/sqlite.port")
pg_port=$(cat "$work/pg-a.port")
pg_second_port=$(cat "$work/pg-b.port")

mapfile -t seeded < <(python3 "$here/seed.py" "$sqlite_port" "$work/sqlite")
sqlite_cookie=${seeded[0]}
mapfile -t seeded < <(python3 "$here/seed.py" "$pg_port" "$work/pg")
# The session made on one PostgreSQL instance serves on the other too.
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

run_wrk() { # url method cookie connections
  local args=(-t"$threads" -c"$4" -d"${seconds}s" --timeout 5s -H "Cookie: $3")
  if [ "$2" = POST ]; then
    ORDER_BODY="$work/order.json" wrk "${args[@]}" -s <(cat "$here/order.lua" "$here/report.lua") "$1" \
      | sed -n 's/^RESULT //p'
  else
    wrk "${args[@]}" -s "$here/report.lua" "$1" | sed -n 's/^RESULT //p'
  fi
}

measure() { # setup path method -> "rps p50 p99 non2xx errors"
  case "$1" in
    sqlite-1) run_wrk "http://127.0.0.1:$sqlite_port$2" "$3" "$sqlite_cookie" "$connections" ;;
    postgresql-1) run_wrk "http://127.0.0.1:$pg_port$2" "$3" "$pg_cookie" "$connections" ;;
    postgresql-2)
      local half=$((connections / 2))
      run_wrk "http://127.0.0.1:$pg_port$2" "$3" "$pg_cookie" "$half" > "$work/half-a" &
      local a=$!
      run_wrk "http://127.0.0.1:$pg_second_port$2" "$3" "$pg_cookie" "$half" > "$work/half-b"
      wait "$a"
      python3 - "$work/half-a" "$work/half-b" <<'PY'
import sys
a, b = ([float(x) for x in open(p).read().split()] for p in sys.argv[1:3])
print(f"{a[0] + b[0]:.1f} {max(a[1], b[1]):.2f} {max(a[2], b[2]):.2f} {int(a[3] + b[3])} {int(a[4] + b[4])}")
PY
      ;;
  esac
}

setups=(sqlite-1 postgresql-1 postgresql-2)
# case | path | method; the create comes last, as it grows the tables
cases=(
  "customer list|/api/Clientes/v1?pageNum=2&itemsPerPage=10|GET"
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

printf '\n%-14s %-11s %-10s %10s %9s %9s %8s\n' case database instances "req/s" "p50 ms" "p99 ms" failures
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$entry"
  for setup in "${setups[@]}"; do
    python3 - "$name" "$setup" "${sum[$name|$setup]}" <<'PY'
import statistics, sys
name, setup, text = sys.argv[1:4]
rows = [list(map(float, r.split())) for r in text.split(";") if r.strip()]
# median of the rounds for rates and latencies; failures summed
rate, p50, p99 = [statistics.median(c) for c in zip(*rows)][:3]
failures = int(sum(r[3] + r[4] for r in rows))
database, instances = setup.rsplit("-", 1)
print(f"{name:<14} {database:<11} {instances:<10} {rate:10.0f} {p50:9.2f} {p99:9.2f} {failures:8d}")
PY
  done
done
