#!/usr/bin/env bash
# The end-to-end keyboard suite: the real program on a private Xvfb display, typed into with
# xdotool. Needs no display of the host. Uses QUENDRAL_TEST_PG when it is set.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 tests/e2e/keyboard_e2e.py --bin build/bin/quendral "$@"
