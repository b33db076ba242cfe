#!/usr/bin/env bash
# Runs every fuzz target (FUZZ_TARGETS names fewer) for a million inputs
# (FUZZ_RUNS to change), one target at a time, and prints per target the inputs run, the coverage
# reached (edges and features) and the crashes found. Builds the clang fuzz
# build first, as scripts/fuzz-smoke does.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
SPINWELL_FUZZ_JOBS=1 exec "$here/scripts/fuzz-smoke" -runs="${FUZZ_RUNS:-1000000}"
