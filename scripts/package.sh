#!/usr/bin/env bash
# Builds the Debian package, then proves it on a fresh Debian 12: a minimal system made with
# debootstrap in a temporary folder, the package installed there with apt (which brings its
# dependencies), the program started under Xvfb and the batch tool run on the sample
# certificate. Needs root (debootstrap, chroot) and Debian's package mirror.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
QUENDRAL_BUILD_DIR=build-package CMAKE_BUILD_TYPE=Release ./scripts/build.sh -DQUENDRAL_BENCHMARKS=OFF
(cd build-package && cpack -G DEB >/dev/null)
deb="$(ls -t build-package/quendral_*_amd64.deb | head -n 1)"
echo "Пакет: $deb" >&2
[ "${1:-}" = "--no-check" ] && exit 0

if ! command -v debootstrap >/dev/null; then apt-get install -y debootstrap >/dev/null; fi
root="$(mktemp -d /tmp/quendral-debian12.XXXXXX)"
cleanup() {
    for m in proc sys dev/pts dev; do umount "$root/$m" 2>/dev/null || true; done
    rm -rf "$root"
}
trap cleanup EXIT
mirror="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)"
debootstrap --variant=minbase bookworm "$root" "${mirror:-http://deb.debian.org/debian}" >/dev/null
cp /etc/apt/apt.conf.d/99* "$root/etc/apt/apt.conf.d/" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
cp "$deb" "$root/tmp/quendral.deb"
cp docs/sample-certificate.txt "$root/tmp/sample.txt"
chroot "$root" /bin/sh -e <<'IN'
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq /tmp/quendral.deb xvfb xauth poppler-utils >/dev/null
cd /tmp
# The program starts and keeps running until it is stopped.
set +e
timeout 10 xvfb-run -a quendral
code=$?
set -e
[ "$code" -eq 124 ] || { echo "quendral ended with code $code" >&2; exit 1; }
quendral-print /tmp/sample.txt -o /tmp/sample.pdf --force 2>/dev/null
pdfinfo /tmp/sample.pdf | grep -q "Pages: *1"
pdftotext /tmp/sample.pdf - | grep -q "П"
ls /usr/share/quendral/scan.jpg /usr/share/quendral/Support.rtf >/dev/null
echo "Пакет установлен на чистой Debian 12, программа запускается, печать в PDF работает." >&2
IN
