#!/usr/bin/env bash
# Builds the distribution's own Qt 5 base (the source package of the
# libqt5core5a this machine has, with Debian's patches) with ThreadSanitizer
# into build/tsan-qt, for scripts/tsan.sh: with Qt instrumented the sanitizer
# sees Qt's own locks and atomics (the posted-event queue, the thread pool's
# queue, QMutex, QSemaphore, reference counts) and its own accesses, so a
# hand-off inside Qt orders what it orders and nothing more. Only what the
# test programs of that script load is built: Core, Gui, Widgets, Network,
# Sql with its SQLite driver, Xml, Test, Concurrent, the offscreen platform
# and the image format plug-ins. Nothing is done when the folder holds this
# version built with these options. ZUV_JOBS sets the parallel jobs (3).
set -euo pipefail
cd "$(dirname "$0")/.."

version=5.15.8+dfsg-11+deb12u3
# The source package's description, which carries the checksums of its two
# tarballs: pinned here, so nothing else than this source is built.
dsc_sha256=f442936526e336a033acb1021bfed0d59b42ee520483a015cf245478c75b3b7f
jobs="${ZUV_JOBS:-3}"
prefix="$PWD/build/tsan-qt"
download="$prefix/download"
src="$prefix/src"
obj="$prefix/obj"

installed="$(dpkg-query -W -f='${Version}' libqt5core5a 2>/dev/null || true)"
if [ "$installed" != "$version" ]; then
  echo "tsan-qt.sh: this machine has libqt5core5a ${installed:-(none)}, the script builds $version:" >&2
  echo "  the programs are built against the installed Qt's headers, so the two must be the same;" >&2
  echo "  pin the installed version's source (its .dsc checksum) in this script." >&2
  exit 2
fi

configure_options=(
  -prefix "$prefix" -opensource -confirm-license -release -shared
  -platform linux-clang -sanitize thread
  -nomake examples -nomake tests
  # Debian's choices that shape what the libraries export or how they behave.
  -no-strip -no-feature-relocatable -no-mimetype-database -icu -system-zlib -system-sqlite -openssl
  -opengl desktop -accessibility -fontconfig -system-freetype
  # Libraries of Qt's own where Debian links the system's: inside Qt only, no development
  # package needed.
  -qt-doubleconversion -qt-pcre -qt-harfbuzz -qt-libpng -qt-libjpeg
  # What the programs do not load. Without GLib the event loop is Qt's own UNIX dispatcher.
  -no-glib -no-dbus -no-xcb -qpa offscreen -no-eglfs -no-gbm -no-kms -no-linuxfb -no-directfb
  -no-libinput -no-libudev -no-evdev -no-mtdev -no-tslib -no-gtk -no-cups
  -plugin-sql-sqlite -no-sql-mysql -no-sql-psql -no-sql-odbc -no-sql-tds -no-sql-ibase
  -no-sql-sqlite2 -no-sql-db2 -no-sql-oci
  QMAKE_CC=clang-14 QMAKE_CXX=clang++-14 QMAKE_LINK=clang++-14 QMAKE_LINK_SHLIB=clang++-14
  QMAKE_LINK_C=clang-14 QMAKE_LINK_C_SHLIB=clang-14
  # Line tables name the Qt frames of a report, inlined ones too, at a fraction of full debug
  # information.
  "QMAKE_CFLAGS=-gline-tables-only" "QMAKE_CXXFLAGS=-gline-tables-only"
)
stamp="$version $dsc_sha256 $(printf '%s\n' "${configure_options[@]}" | sha256sum | cut -c1-16)"
if [ -f "$prefix/built" ] && [ "$(cat "$prefix/built")" = "$stamp" ]; then
  exit 0
fi
rm -f "$prefix/built"

# The tarballs come from the pool folder of the installed binary package, as apt finds it.
mkdir -p "$download"
package_uri() { # prints the binary package's URI; fails when apt does not know it
  local uri
  uri="$(apt-get download --print-uris "libqt5core5a=$version" 2>"$download/apt.log" | awk '{print $1}' | tr -d "'")" || return 1
  [ -n "$uri" ] && [ "${uri%/*}" != "$uri" ] || return 1
  printf '%s\n' "$uri"
}
# apt knows only what its package lists hold: a list older than the package's last update (a
# machine kept from before it) is the usual reason it does not know the installed version.
if ! deb_uri="$(package_uri)"; then
  echo "tsan-qt.sh: apt does not know where libqt5core5a $version comes from; refreshing the package lists (apt-get update)" >&2
  if ! apt-get update >"$download/apt-update.log" 2>&1; then
    cat "$download/apt-update.log" >&2
    echo "tsan-qt.sh: apt-get update failed (see above); mend the package sources or the network, then run this again" >&2
    exit 1
  fi
  if ! deb_uri="$(package_uri)"; then
    cat "$download/apt.log" >&2
    echo "tsan-qt.sh: even with fresh package lists apt does not know libqt5core5a $version:" >&2
    echo "  the package sources no longer offer the installed version; upgrade Qt (apt-get install --only-upgrade" >&2
    echo "  libqt5core5a) and pin the new version's source (its .dsc checksum) in this script" >&2
    exit 1
  fi
fi
pool="${deb_uri%/*}"
fetch() { # name sha256
  local url="$pool/$(printf '%s' "$1" | sed 's/+/%2b/g')"
  if [ -f "$download/$1" ] && echo "$2  $download/$1" | sha256sum -c --quiet - 2>/dev/null; then
    return
  fi
  rm -f "$download/$1"
  # apt-helper checks the checksum and keeps nothing that does not match it.
  if ! /usr/lib/apt/apt-helper download-file "$url" "$download/$1" "SHA256:$2" >"$download/fetch.log" 2>&1; then
    cat "$download/fetch.log" >&2
    echo "tsan-qt.sh: could not fetch $1 with its pinned checksum" >&2
    exit 1
  fi
  echo "$2  $download/$1" | sha256sum -c --quiet -
}
dsc="qtbase-opensource-src_${version}.dsc"
fetch "$dsc" "$dsc_sha256"
# Checksums-Sha256 of the description: " <sha256> <size> <name>".
mapfile -t tarballs < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$download/$dsc")
if [ ${#tarballs[@]} -ne 2 ]; then
  echo "tsan-qt.sh: $dsc does not list two tarballs" >&2
  exit 1
fi
for line in "${tarballs[@]}"; do
  read -r sum _ name <<<"$line"
  fetch "$name" "$sum"
done

# dpkg-source checks the tarballs against the description again and applies Debian's patches.
rm -rf "$src" "$obj"
dpkg-source -x "$download/$dsc" "$src" >"$download/extract.log" 2>&1 || {
  cat "$download/extract.log" >&2
  echo "tsan-qt.sh: the source does not match its description" >&2
  exit 1
}
# dpkg-source leaves a copy of the upstream tarball beside the folder it unpacks.
rm -f "$prefix"/qtbase-opensource-src_*.orig.tar.*
mkdir -p "$obj"
start=$(date +%s)
(cd "$obj" && "$src/configure" "${configure_options[@]}" >"$prefix/configure.log" 2>&1) || {
  tail -40 "$prefix/configure.log" >&2
  echo "tsan-qt.sh: Qt's configure failed, see $prefix/configure.log" >&2
  exit 1
}
make -C "$obj" -j "$jobs" >"$prefix/build.log" 2>&1 || {
  grep -m 20 -E "error|Error" "$prefix/build.log" >&2 || tail -40 "$prefix/build.log" >&2
  echo "tsan-qt.sh: building Qt failed, see $prefix/build.log" >&2
  exit 1
}
make -C "$obj" install >"$prefix/install.log" 2>&1
rm -rf "$src" "$obj"
echo "$stamp" >"$prefix/built"
echo "== Qt $version with ThreadSanitizer built in $(( $(date +%s) - start )) s into $prefix"
