#!/usr/bin/env bash
# The reference server against json-server 0.17.4 on the same 200 customers,
# one interleaved run on loopback: the customer list (10 and 100 per page),
# one record and one create, the servers alternating round by round. Then the
# reference server alone under connection and sign-in floods (flood.py): a
# signed-in list read from another address meanwhile.
#
#   bench/server/run.sh [BUILD_DIR] [SECONDS_PER_RUN] [ROUNDS]
#
# Needs wrk (Debian) and npm; json-server is installed here from the npm
# registry on the first run. Nothing leaves 127.0.0.1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build-srv}
seconds=${2:-10}
rounds=${3:-3}
connections=50
threads=2

server_bin="$build/server/spinwell-server"
[ -x "$server_bin" ] || { echo "no spinwell-server in $build/server" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing: apt-get install wrk" >&2; exit 1; }
json_server="$here/node_modules/.bin/json-server"
if [ ! -x "$json_server" ]; then
  npm install --silent --no-save --no-package-lock --prefix "$here" json-server@0.17.4 >/dev/null
fi

# The floods hold a thousand connections on each side.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

work="$here/work"
rm -rf "$work" && mkdir -p "$work"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

"$server_bin" --port 0 --db "$work/spinwell.db" --files "$work/uploads" --demo --access-ttl 86400 \
  > "$work/server.out" 2> "$work/server.err" &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on" "$work/server.out" && break; sleep 0.1; done
ref_port=$(sed -n 's/^listening on http:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")
[ -n "$ref_port" ] || { echo "the reference server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

mapfile -t seeded < <(python3 "$here/seed.py" "$ref_port" "$work")
cookie=${seeded[0]}
record=${seeded[1]}

json_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$json_server" --quiet --port "$json_port" --host 127.0.0.1 "$work/db.json" > "$work/json-server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$json_port/clientes/$record" >/dev/null 2>&1 && break; sleep 0.1; done

# case | reference path | json-server path | method
cases=(
  "list 10|/api/Clientes/v1?pageNum=2&itemsPerPage=10|/clientes?_page=2&_limit=10|GET"
  "list 100|/api/Clientes/v1?pageNum=1&itemsPerPage=100|/clientes?_page=1&_limit=100|GET"
  "one record|/api/Clientes/v1/$record|/clientes/$record|GET"
  "create|/api/Clientes/v1|/clientes|POST"
)

measure() { # url method body-file [cookie]
  local script="$here/report.lua"
  local args=(-t"$threads" -c"$connections" -d"${seconds}s" --timeout 5s)
  [ -n "${4:-}" ] && args+=(-H "Cookie: $4")
  if [ "$2" = POST ]; then
    CREATE_BODY="$3" wrk "${args[@]}" -s <(cat "$here/create.lua" "$script") "$1" | sed -n 's/^RESULT //p'
  else
    wrk "${args[@]}" -s "$script" "$1" | sed -n 's/^RESULT //p'
  fi
}

declare -A sum
# Case by case, the servers alternating in every round; the create case
# comes last, as it grows the customer table the lists sort.
for entry in "${cases[@]}"; do
  for round in $(seq "$rounds"); do
    IFS='|' read -r name ref_path json_path method <<<"$entry"
    r=$(measure "http://127.0.0.1:$ref_port$ref_path" "$method" "$work/create-reference.json" "$cookie")
    j=$(measure "http://127.0.0.1:$json_port$json_path" "$method" "$work/create-json-server.json")
    echo "round $round  $name  reference: $r  json-server: $j" >&2
    sum["$name|ref"]+="$r;"
    sum["$name|json"]+="$j;"
  done
done

printf '\n%-11s %-11s %10s %9s %9s %8s %7s\n' case server "req/s" "p50 ms" "p99 ms" failures ratio
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$entry"
  python3 - "$name" "${sum[$name|ref]}" "${sum[$name|json]}" <<'PY'
import statistics, sys
name, ref, js = sys.argv[1], sys.argv[2], sys.argv[3]
def parse(text):
    rows = [list(map(float, r.split())) for r in text.split(";") if r.strip()]
    # median of the rounds for rates and latencies; failures summed
    return [statistics.median(c) for c in zip(*rows)][:3] + [sum(r[3] + r[4] for r in rows)]
r, j = parse(ref), parse(js)
print(f"{name:<11} {'reference':<11} {r[0]:10.0f} {r[1]:9.2f} {r[2]:9.2f} {int(r[3]):8d} {r[0]/j[0]:6.2f}x")
print(f"{'':<11} {'json-server':<11} {j[0]:10.0f} {j[1]:9.2f} {j[2]:9.2f} {int(j[3]):8d}")
PY
done

printf '\n%-18s %6s %9s %9s %7s  %s\n' flood reads "p50 ms" "p99 ms" failed "attacker"
python3 "$here/flood.py" "$ref_port" "$cookie" "$seconds" | sed -n 's/^RESULT //p' |
  while read -r name reads p50 p99 failed attacker; do
    printf '%-18s %6s %9s %9s %7s  %s\n' "$name" "$reads" "$p50" "$p99" "$failed" "$attacker"
  done
