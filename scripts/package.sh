#!/usr/bin/env bash
# Builds the Debian package of Nettora into build-package/ with CPack.
#   scripts/package.sh          the .deb, its path printed at the end
#   scripts/package.sh --test   the same, then installed on this machine with
#                               dpkg (its dependencies with apt-get), tried from
#                               the installed files, and removed again
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
"$here/deps.sh"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in dpkg-dev desktop-file-utils appstream man-db; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

cmake -S "$root" -B "$root/build-package" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DNETTORA_BUILD_TESTS=OFF -DNETTORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-package" -j "$(nproc)"
(cd "$root/build-package" && cpack -G DEB >/dev/null)
deb="$(ls -t "$root"/build-package/nettora_*.deb | head -1)"
echo "$deb"
[[ "${1:-}" == "--test" ]] || exit 0

# The package installed as a user would install it, tried, and removed.
if dpkg-query -W -f='${Status}' nettora 2>/dev/null | grep -q 'install ok installed'; then
  echo "package.sh --test: nettora is already installed here; remove it first" >&2
  exit 1
fi
fail() { echo "package.sh --test: $*" >&2; exit 1; }
trap '$sudo dpkg -r nettora >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$deb" >/dev/null
work="$(mktemp -d)"
trap '$sudo dpkg -r nettora >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

version="$(sed -n 's/^project(Nettora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
[ "$(/usr/bin/nettora-cli --version)" = "nettora-cli $version" ] || fail "nettora-cli --version is not $version"
[ "$(QT_QPA_PLATFORM=offscreen /usr/bin/nettora --version 2>/dev/null)" = "Nettora $version" ] || fail "nettora --version is not $version"
desktop-file-validate /usr/share/applications/io.github.nettora.Nettora.desktop || fail "the desktop entry does not validate"
appstreamcli validate --no-net /usr/share/metainfo/io.github.nettora.Nettora.metainfo.xml >/dev/null || fail "the metadata does not validate"
[ -z "$(MANWIDTH=80 man --warnings nettora-cli 2>&1 >/dev/null)" ] || fail "man nettora-cli warns"
[ -f /usr/share/nettora/help/nettora_help.html ] || fail "the manual is not installed"
[ -f /usr/share/icons/hicolor/256x256/apps/nettora.png ] && [ -f /usr/share/icons/hicolor/scalable/apps/nettora.svg ] \
  || fail "the icons are not installed"

# A JSON import and a PDF from the installed files.
cat > "$work/doc.json" <<'DOC'
{"format": "nettora", "version": 1, "clients": [{"fields": {"FirstName": "Ann", "LastName": "Lee"},
 "statements": [{"fields": {"Date": "12/31/2025", "Description": "Annual"},
 "schedules": {"Cash": [{"Bank": "First Bank", "Balance": 1250.5}]}}]}]}
DOC
export NETTORA_PASSWORD="package test"
mkdir -p "$work/data"
/usr/bin/nettora-cli --data-dir "$work/data" import "$work/doc.json" >"$work/import.txt" 2>/dev/null \
  || fail "the import failed"
statement="$(sed -n 's/^statement\t//p' "$work/import.txt")"
/usr/bin/nettora-cli --data-dir "$work/data" pdf --statement "$statement" -o "$work/s.pdf" \
  || fail "the PDF was not written"
pdftotext "$work/s.pdf" "$work/s.txt"
grep -q '\$1,250\.50' "$work/s.txt" || fail "the PDF does not show the cash balance"
$sudo dpkg -r nettora >/dev/null
[ ! -e /usr/bin/nettora-cli ] || fail "dpkg -r left nettora-cli behind"
echo "package.sh --test: installed, tried and removed $deb"
