#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes from the build folder: its
# name and version, the runtime dependencies, the files and where they lie,
# that lintian finds neither an error nor a warning, and that the program
# unpacked from it starts and finds its files below its own /usr.
#
# Usage: debian_package_test.sh <build folder> <version>
set -uo pipefail
build=$1
version=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for tool in cpack dpkg-deb lintian; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh)"; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$root/out" >"$root/cpack.txt" 2>&1 ||
    { cat "$root/cpack.txt"; exit 1; }
deb=$(ls "$root"/out/feldwerk_*.deb 2>/dev/null)
[ -f "$deb" ] || { echo "no feldwerk_*.deb made:"; cat "$root/cpack.txt"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = feldwerk ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(basename "$deb")" = "feldwerk_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "file name $(basename "$deb")"
# Each needed package by name, in Depends as its own entry.
depends=",$(field Depends | sed 's/ *([^)]*)//g; s/ //g'),"
for needed in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins libsqlite3-0 libmdb3 \
    libodbc2 libodbcinst2; do
    case $depends in *",$needed,"*) ;; *) fail "Depends lacks $needed: $(field Depends)" ;; esac
done
case ",$(field Suggests | sed 's/ //g')," in
    *,odbc-postgresql,*) ;;
    *) fail "Suggests lacks odbc-postgresql: $(field Suggests)" ;;
esac

dpkg-deb -c "$deb" | awk '{print $1, $NF}' >"$root/contents.txt"
for entry in "-rwxr-xr-x ./usr/bin/feldwerk" \
    "-rw-r--r-- ./usr/share/feldwerk/JetFehler.txt" \
    "-rw-r--r-- ./usr/share/feldwerk/Hilfe/KEMO-Feldwerk.html" \
    "-rw-r--r-- ./usr/share/applications/feldwerk.desktop" \
    "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/feldwerk.svg" \
    "-rw-r--r-- ./usr/share/man/man1/feldwerk.1.gz" \
    "-rw-r--r-- ./usr/share/doc/feldwerk/copyright" \
    "-rw-r--r-- ./usr/share/doc/feldwerk/changelog.gz"; do
    grep -Fqx -- "$entry" "$root/contents.txt" || fail "the package lacks $entry"
done
grep -v '^d' "$root/contents.txt" | grep -v ' ./usr/' && fail "files outside /usr"

lintian --fail-on error,warning "$deb" >"$root/lintian.txt" 2>&1 ||
    fail "lintian: $(grep -v 'not recommended' "$root/lintian.txt")"

# The program as unpacked from the package, below <folder>/usr, finds the
# error table below that /usr: an encrypted Access file's error is given the
# meaning that only JetFehler.txt holds.
dpkg-deb -x "$deb" "$root/unpacked"
mkdir -p "$root/home" "$root/odbc"
: >"$root/odbc/odbcinst.ini"
{ printf '\000\001\000\000Standard ACE DB\000\002\000\000\000'; head -c $((3 * 4096 - 24)) /dev/zero; } \
    >"$root/home/verschluesselt.accdb"
printf '%s\r\n' "$root/home/verschluesselt.accdb*$root/home/import.sqlite*T#K" >"$root/home/Batch.cfg"
output=$(cd "$root/home" && env -i PATH=/usr/bin:/bin HOME="$root/home" \
    FELDWERK_HOME="$root/home" ODBCSYSINI="$root/odbc" ODBCINI="$root/odbc/odbc.ini" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$root/unpacked/usr/bin/feldwerk" /batch 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "the packaged program: exit code $status: $output"
case $output in
    *"Bedeutung: Verschlüsselte Access-Dateien können nicht gelesen werden; entschlüsseln Sie"*) ;;
    *) fail "the packaged program did not find its JetFehler.txt: $output" ;;
esac
warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$root/unpacked/usr/share/man/man1/feldwerk.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"
zcat "$root/unpacked/usr/share/man/man1/feldwerk.1.gz" | grep -Fq 'FELDWERK_HOME' ||
    fail "the manual page does not name FELDWERK_HOME"

[ "$failures" -eq 0 ] && echo "package $(basename "$deb"): all checks passed"
[ "$failures" -eq 0 ]
