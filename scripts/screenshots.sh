#!/usr/bin/env bash
# Makes the README's pictures: the main window and the preview on a virtual X display (Xvfb),
# and a page printed by quendral-print into a PDF, with the sample certificate
# docs/sample-certificate.txt and default settings, both parts filled (the user's own settings are not touched).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
out="$(pwd)/docs/screenshots"
sample="$(pwd)/docs/sample-certificate.txt"
mkdir -p "$out"
XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
# Both parts of the blank filled.
mkdir -p "$XDG_CONFIG_HOME/Quendral"
printf '[DB\\Config]\nFillType=int:2\n' >"$XDG_CONFIG_HOME/Quendral/Quendral.ini"
unset QT_QPA_PLATFORM
cd build/bin
xvfb-run -a -s "-screen 0 1366x900x24" ../tools/quendral-screenshots "$sample" "$out"
pdf="$XDG_CONFIG_HOME/printed.pdf"
./quendral-print "$sample" -o "$pdf" --force 2>/dev/null
pdftoppm -r 60 -png -singlefile "$pdf" "$out/printed"
echo "Снимки экрана: $out" >&2
