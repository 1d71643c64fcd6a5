#!/usr/bin/env bash
# Installs the Debian packages Quendral needs to build, run and test, skipping what is there.
set -euo pipefail

PACKAGES=(
    cmake g++ make pkg-config dpkg-dev
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc libqt6sql6-mysql libqt6sql6-ibase
    libmariadb-dev libsqlite3-dev
    libjpeg62-turbo-dev libjpeg-turbo-progs
    fonts-liberation2 fonts-dejavu-core
    xvfb xauth
    xdotool xclip x11-xserver-utils x11-apps netpbm
    poppler-utils
    libcups2-dev cups-daemon cups-client cups-filters
    libbenchmark-dev python3
    clang libclang-rt-14-dev
    postgresql mariadb-server firebird3.0-server unixodbc unixodbc-dev odbc-postgresql odbc-mariadb openssl
)
# The tools the memory and start-up figures were traced with (heap, instructions, CPU time):
# QUENDRAL_PROFILING=1 ./scripts/deps.sh. No build, test or benchmark needs them.
if [ "${QUENDRAL_PROFILING:-}" = 1 ]; then
    PACKAGES+=(heaptrack valgrind linux-perf)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Устанавливаются пакеты: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "Для установки пакетов нужны права root (или sudo)." >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
# The database servers are installed for the tests, which start private ones: their packages
# must not start a system service. A policy of the machine's own is kept.
policy=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    trap '$SUDO rm -f "$policy"' EXIT
fi
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
