#!/usr/bin/env bash
# cmake --install into a scratch root under /usr, then the installed desktop
# entry, AppStream metadata and manual page checked by their own tools, and
# the files the desktop and the help link look for.
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
share="$root/usr/share"
fail() { echo "check_install: $*" >&2; exit 1; }
for f in "$root/usr/bin/nettora" "$root/usr/bin/nettora-cli" "$share/nettora/help/nettora_help.html" \
         "$share/icons/hicolor/scalable/apps/nettora.svg" "$share/man/man1/nettora-cli.1" \
         "$share/doc/nettora/changelog.Debian.gz"; do
  [ -f "$f" ] || fail "missing ${f#$root}"
done
for size in 16 24 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/nettora.png"
  [ "$(file -b "$png" | grep -o "$size x $size")" = "$size x $size" ] || fail "the ${size}px icon is not ${size}x${size}"
done
desktop-file-validate "$share/applications/io.github.nettora.Nettora.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$share/metainfo/io.github.nettora.Nettora.metainfo.xml" >/dev/null \
  || fail "the AppStream metadata does not validate"
warnings="$(MANWIDTH=80 man --warnings -l "$share/man/man1/nettora-cli.1" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "the manual page warns: $warnings"
# The help link looks in ../share/nettora/help beside the program's folder.
[ -f "$root/usr/bin/../share/nettora/help/nettora_help.html" ] || fail "the help link would not find the manual"
# Both programs tell the project's version.
version="$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$share/metainfo/io.github.nettora.Nettora.metainfo.xml")"
[ "$("$root/usr/bin/nettora-cli" --version)" = "nettora-cli $version" ] || fail "nettora-cli --version is not $version"
[ "$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/nettora" --version 2>/dev/null)" = "Nettora $version" ] \
  || fail "nettora --version is not $version"
echo "check_install: all installed and valid"
