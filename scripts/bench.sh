#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks with optimisation and runs every one; prints
# each figure against its floor measured in the same run and the limit it is held to, and exits 0
# only when every figure met its limit (scripts/bench_ratios.py).
#
#   ./scripts/bench.sh [Google Benchmark options, e.g. --benchmark_filter=Register]
#
# The register figures work on 1,000,000 rows (QUENDRAL_BENCH_ROWS to change it) on SQLite and
# on every server engine: private servers are started unless QUENDRAL_TEST_PG names one. The
# tables are made once per run and shared by the programs (SQLite's in one folder of the run).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# Only the report goes to the standard output: installing, building and the programs' own
# output go to the standard error.
./scripts/deps.sh >&2 || exit 1
build="${QUENDRAL_BENCH_BUILD_DIR:-build-bench}"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >&2 || exit 1
nice cmake --build "$build" -j"$(nproc)" --target quendral_benchmarks >&2 || exit 1
export QT_QPA_PLATFORM=offscreen
export QUENDRAL_BENCH_ROWS="${QUENDRAL_BENCH_ROWS:-1000000}"
# The register benchmarks measure every server engine as well: private servers unless named.
if [ -z "${QUENDRAL_TEST_PG:-}" ]; then
    . ./scripts/db_servers.sh
    db_servers_start || exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"; if declare -F db_servers_stop >/dev/null; then db_servers_stop; fi' EXIT
export QUENDRAL_BENCH_DATA="$out/data"
mkdir -p "$QUENDRAL_BENCH_DATA"
echo "== $(date -u '+%F %T UTC'), $QUENDRAL_BENCH_ROWS rows; load:$(uptime | sed 's/.*load average//')" >&2
started=$SECONDS
failed=()
# bench_register first: it makes the tables bench_stall reads as well.
programs=()
for b in "$build"/bench/bench_register "$build"/bench/*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    case " ${programs[*]-} " in *" $b "*) continue ;; esac
    programs+=("$b")
done
for b in "${programs[@]}"; do
    name="$(basename "$b")"
    echo "== $name" >&2
    begun=$SECONDS
    # A program that dies is named and the others still run; what it wrote is still read.
    rc=0
    "$b" --benchmark_color=false --benchmark_out="$out/$name.json" \
        --benchmark_out_format=json "$@" >&2 || rc=$?
    echo "== $name: $((SECONDS - begun)) s$([ "$rc" -ne 0 ] && echo ", exit code $rc")" >&2
    [ "$rc" -ne 0 ] && failed+=(--program-failed "$name (exit code $rc)")
done
echo "== all programs: $((SECONDS - started)) s; load:$(uptime | sed 's/.*load average//')" >&2
engines=sqlite
[ -n "${QUENDRAL_TEST_PG:-}" ] && engines+=,postgres
[ -n "${QUENDRAL_TEST_MYSQL:-}" ] && engines+=,mariadb
[ -n "${QUENDRAL_TEST_IBASE:-}" ] && engines+=,firebird
[ -n "${QUENDRAL_TEST_ODBC:-}" ] && engines+=,odbc
# Options given (a filter): only the figures that ran are reported.
partial=()
[ $# -gt 0 ] && partial=(--partial)
shopt -s nullglob
python3 scripts/bench_ratios.py --rows "$QUENDRAL_BENCH_ROWS" --engines "$engines" \
    "${partial[@]}" "${failed[@]}" "$out"/*.json
