#!/usr/bin/env bash
# Installs what is missing, builds and starts Quendral.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
cd build/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Нет графического дисплея: программа запускается в виртуальном дисплее Xvfb." >&2
    exec xvfb-run -a ./quendral
fi
exec ./quendral
