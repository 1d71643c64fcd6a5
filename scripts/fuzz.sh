#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each on its corpus for FUZZ_SECONDS seconds (default 60). New inputs go to a
# temporary folder; pass --merge to add the interesting ones to fuzz/corpus.
# Fails when a target finds a crash, a hang or a leak.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
SECONDS_EACH="${FUZZ_SECONDS:-60}"
MERGE=0
TARGETS=()
for a in "$@"; do
    case "$a" in
        --merge) MERGE=1 ;;
        *) TARGETS+=("$a") ;;
    esac
done
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_certificatefile fuzz_rtf fuzz_registry fuzz_reformquery fuzz_connectionstring)

cmake -S . -B "${FUZZ_BUILD_DIR:-build-fuzz}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUENDRAL_FUZZ=ON -DQUENDRAL_BENCHMARKS=OFF >/dev/null
cmake --build "${FUZZ_BUILD_DIR:-build-fuzz}" -j"$(nproc)" --target "${TARGETS[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
for t in "${TARGETS[@]}"; do
    work="$(mktemp -d)"
    mkdir -p "fuzz/corpus/$t"
    echo "== $t: $SECONDS_EACH s" >&2
    if ! "${FUZZ_BUILD_DIR:-build-fuzz}"/fuzz/"$t" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=4096 \
            -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/" \
            "$work" "fuzz/corpus/$t" 2>"$work/log"; then
        tail -n 60 "$work/log" >&2
        echo "$t: находка сохранена в $work" >&2
        status=1
        continue
    fi
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$work/log" >&2 || true
    if [ "$MERGE" -eq 1 ]; then
        "${FUZZ_BUILD_DIR:-build-fuzz}"/fuzz/"$t" -merge=1 "fuzz/corpus/$t" "$work" 2>/dev/null || true
    fi
    rm -rf "$work"
done
exit $status
