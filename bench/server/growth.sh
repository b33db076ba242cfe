#!/usr/bin/env bash
# How the reference server's answers grow with the shop (growth/): sizes S,
# M and L seeded in bulk, each operation's median time at each size and
# divided by its time at S. On SQLite, then on PostgreSQL in a throw-away
# cluster (scripts/pg-test-cluster) when PostgreSQL is installed.
#
#   bench/server/growth.sh [BUILD_DIR] [SIZES...]      (default sizes: S M)
#
# Build bench_server_growth first, best in a Release build. L (100k
# customers, 1M orders) takes minutes to seed. Nothing leaves 127.0.0.1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(S M)

bin="$build/bench/server/growth/bench_server_growth"
[ -x "$bin" ] || { echo "no bench_server_growth in $build: build that target" >&2; exit 1; }
# The sanitizers' leak report at exit says nothing about the server's costs.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

"$bin" "${sizes[@]}"

if ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  state=$(mktemp -d)
  trap '"$here/../../scripts/pg-test-cluster" stop "$state"' EXIT
  "$here/../../scripts/pg-test-cluster" start "$state"
  SPINWELL_TEST_POSTGRES_FILE="$state/address" "$bin" "${sizes[@]}"
else
  echo "PostgreSQL is not installed: SQLite only" >&2
fi
