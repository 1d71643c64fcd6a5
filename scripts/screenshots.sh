#!/usr/bin/env bash
# Makes the pictures of every window on a virtual X display (Xvfb) at each scale,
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
# Every window at 100 % on a 1280x1024 screen (the README's pictures), at 125 % and 150 % on
# the same screen, and at 100 % on 1024x768.
shoot() { # folder screen scale
    mkdir -p "$1"
    QT_SCALE_FACTOR="$3" xvfb-run -a -s "-screen 0 $2x24" \
        ../tools/quendral-screenshots "$sample" "$1"
}
shoot "$out" 1280x1024 1
shoot "$out/125" 1280x1024 1.25
shoot "$out/150" 1280x1024 1.5
shoot "$out/1024x768" 1024x768 1
pdf="$XDG_CONFIG_HOME/printed.pdf"
./quendral-print "$sample" -o "$pdf" --force 2>/dev/null
pdftoppm -r 60 -png -singlefile "$pdf" "$out/printed"
echo "Снимки экрана: $out" >&2
