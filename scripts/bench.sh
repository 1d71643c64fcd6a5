#!/usr/bin/env bash
# Installs what is missing, builds with optimisation and runs every benchmark; prints each
# figure as a ratio against its floor measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
QUENDRAL_BUILD_DIR=build-bench CMAKE_BUILD_TYPE=Release ./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# The register benchmarks measure every server engine as well: private servers unless named.
if [ -z "${QUENDRAL_TEST_PG:-}" ]; then
    . ./scripts/db_servers.sh
    db_servers_start
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"; if declare -F db_servers_stop >/dev/null; then db_servers_stop; fi' EXIT
shopt -s nullglob
failed_programs=()
for b in build-bench/bench/*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")" >&2
    # A program that dies is named and the others still run; what it wrote is still read.
    rc=0
    "$b" --benchmark_format=json --benchmark_out="$out/$(basename "$b").json" \
        --benchmark_out_format=json "$@" >/dev/null || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "== $(basename "$b") ended with exit code $rc" >&2
        failed_programs+=("$(basename "$b") (exit $rc)")
    fi
done
python3 scripts/bench_ratios.py "$out"/*.json
for p in "${failed_programs[@]}"; do echo "benchmark program failed: $p"; done
