#!/usr/bin/env bash
# The program as a user meets it after `cmake --install`: installed into a
# prefix of its own that the user cannot write, started with a home of its
# own, no FELDWERK_HOME and no XDG_CONFIG_HOME. It must keep its files in
# ~/.config/KEMO-Feldwerk, read the delivered error table from the prefix,
# and write nothing outside the user's home, the databases' folder and the
# ODBC files. As root the program runs as the user nobody (root may write
# everywhere). Last, a user who may write the prefix (root itself, or the
# owner of an installation such as ~/.local) keeps the files per user too.
#
# Usage: installed_program_test.sh <build folder> <version> [<feldwerk_demo>]
set -uo pipefail
build=$1
version=$2
demo=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
expect_line() {  # file, exact line, what
    grep -Fqx -- "$2" "$1" || { fail "$3: no line \"$2\" in:"; sed 's/^/    /' "$1"; }
}

command -v strace >/dev/null || { echo "strace is needed (scripts/install-deps.sh installs it)"; exit 1; }

root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
chmod 755 "$root"
prefix=$root/prefix
home=$root/home
data=$root/data
odbc=$root/odbc
logs=$root/logs
mkdir -p "$home" "$data" "$odbc" "$logs"
: >"$odbc/odbcinst.ini"

cmake --install "$build" --prefix "$prefix" >"$logs/install.txt" || { cat "$logs/install.txt"; exit 1; }
[ -x "$prefix/bin/feldwerk" ] || { echo "nothing installed at $prefix/bin/feldwerk"; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    owner="$(id -u nobody):$(id -g nobody)"
else
    as_user=()
    owner=
    chmod -R a-w "$prefix"
fi
if "${as_user[@]}" test -w "$prefix/bin"; then
    echo "the test user can write $prefix/bin; the installed case cannot be tried"
    exit 1
fi

# The program's own environment, nothing inherited but the sanitizers'
# settings; leak checks cannot run under strace, so the traced run goes
# without them.
program_env() {  # leak detection: on | off
    local asan=${ASAN_OPTIONS:-abort_on_error=1}
    [ "$1" = off ] && asan="$asan:detect_leaks=0"
    env_args=(PATH=/usr/bin:/bin "HOME=$home" LANG=C.UTF-8
        "ODBCSYSINI=$odbc" "ODBCINI=$odbc/odbc.ini"
        "ASAN_OPTIONS=$asan" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}")
}
traced_calls=open,openat,creat,mkdir,mkdirat,unlink,unlinkat,rmdir,rename,renameat,renameat2
traced_calls=$traced_calls,link,linkat,symlink,symlinkat,truncate,chmod,fchmodat,chown,lchown
traced_calls=$traced_calls,fchownat,mknod,mknodat,chdir,fchdir
started=0
# run <name> <arguments...>: runs the installed program as it is, then, from
# the same home and databases, under strace. Sets $code; leaves the standard
# output in $logs/<name>.txt and the trace in $logs/<name>.trace.
run() {
    local name=$1
    shift
    started=$((started + 1))
    rm -rf "$root/before" && mkdir "$root/before" && cp -a "$home" "$data" "$root/before/"
    program_env on
    (cd "$home" && env -i "${env_args[@]}" "${as_user[@]}" "$prefix/bin/feldwerk" "$@") \
        >"$logs/$name.plain.txt" 2>"$logs/$name.plain.err"
    local plain=$?
    rm -rf "$home" "$data" && cp -a "$root/before/home" "$root/before/data" "$root/"
    program_env off
    (cd "$home" && strace -f -qq -y -s 4096 -e status=successful -e trace="$traced_calls" \
        -o "$logs/$name.trace" env -i "${env_args[@]}" "${as_user[@]}" "$prefix/bin/feldwerk" "$@") \
        >"$logs/$name.txt" 2>"$logs/$name.err"
    code=$?
    [ "$plain" -eq "$code" ] || fail "$name: exit code $plain untraced, $code traced"
    cmp -s "$logs/$name.plain.txt" "$logs/$name.txt" ||
        fail "$name: the untraced run said something else: $(cat "$logs/$name.plain.txt")"
}

userfolder=$home/.config/KEMO-Feldwerk
[ -n "$owner" ] && chown -R "$owner" "$home" "$data" "$odbc"

# 1. /? answers and makes the user folder on first use.
run usage '/?'
[ "$code" -eq 0 ] || fail "/?: exit code $code"
grep -Fq "Sie können das Programm mit dem Parameter /batch starten" "$logs/usage.txt" ||
    fail "/?: no usage text in $(cat "$logs/usage.txt")"
[ -d "$userfolder" ] || fail "/?: $userfolder was not made"

# 2. /batch looks for the rule file in the user folder and names that path.
run norules /batch
[ "$code" -eq 1 ] || fail "/batch without rules: exit code $code"
expect_line "$logs/norules.txt" "KEMO-Feldwerk: $userfolder/Batch.cfg wurde nicht gefunden!" \
    "/batch without rules"
expect_line "$logs/norules.txt" "$userfolder/Batch.cfg not found!" "/batch without rules"

# 3. A batch of two rules: the demo tables are reconciled (their setting file
#    lands in the user folder), and an encrypted Access file gives a data
#    error whose meaning only the installed JetFehler.txt holds.
encrypted=$data/verschluesselt.accdb
{ printf '\000\001\000\000Standard ACE DB\000\002\000\000\000'; head -c $((3 * 4096 - 24)) /dev/zero; } >"$encrypted"
if [ -n "$demo" ]; then
    "$demo" "$data/demo" >/dev/null || fail "the demo databases could not be made"
    cp "$data/demo/Batch.cfg" "$userfolder/Batch.cfg"
    encrypted_rule=2
else
    : >"$userfolder/Batch.cfg"
    encrypted_rule=1
fi
printf '%s\r\n' "$encrypted*$data/import.sqlite*Artikel#Artikelnummer" >>"$userfolder/Batch.cfg"
[ -n "$owner" ] && chown -R "$owner" "$home" "$data"
run rules /batch
[ "$code" -eq 1 ] || fail "/batch with an unfinished rule: exit code $code"
if [ -n "$demo" ]; then
    expect_line "$logs/rules.txt" \
        "Regel / Rule 1: Artikel, 4 Sätze abgeglichen / records reconciled, beendet / finished" \
        "/batch, demo rule"
    [ -f "$userfolder/Speicherpfad.txt" ] || fail "/batch: no Speicherpfad.txt in $userfolder"
fi
expect_line "$logs/rules.txt" "KEMO-Feldwerk Version: $version: Fehler 3031" \
    "/batch, encrypted file"
expect_line "$logs/rules.txt" \
    "Bedeutung: Verschlüsselte Access-Dateien können nicht gelesen werden; entschlüsseln Sie die Datei in Access / Encrypted Access files cannot be read; decrypt the file in Access" \
    "/batch, encrypted file"
expect_line "$logs/rules.txt" "Nicht beendete Regeln / Rules not finished: $encrypted_rule" \
    "/batch, closing line"
grep -Eq "^[0-9]+ +open(at)?\(.*\) += [0-9]+<$prefix/share/feldwerk/JetFehler\.txt>$" \
    "$logs/rules.trace" || fail "/batch: $prefix/share/feldwerk/JetFehler.txt was not read"
[ -e "$userfolder/JetFehler.txt" ] && fail "a JetFehler.txt appeared in $userfolder"

# 4. Every run wrote only below the user's home, the databases' folder and
#    the ODBC files; the untraced runs left what the traced ones did.
for trace in "$logs"/*.trace; do
    awk -v cwd_at_start="$home" -f "$here/written_paths.awk" "$trace" | sort -u >"$trace.written"
    while IFS= read -r path; do
        case $path in
            "$home"/* | "$data"/* | "$odbc"/* | /dev/null | /dev/tty | /dev/pts/*) ;;
            *) fail "$(basename "$trace" .trace): wrote outside the temporary folders: $path" ;;
        esac
    done <"$trace.written"
done
# A trace that shows no write at all would prove nothing.
grep -Fqx "$userfolder" "$logs/usage.trace.written" ||
    fail "the trace of /? does not show the user folder being made"
if [ -n "$demo" ]; then
    grep -Fqx "$userfolder/Speicherpfad.txt" "$logs/rules.trace.written" ||
        fail "the trace of /batch does not show Speicherpfad.txt being written"
fi

# 5. A user who may write the prefix (root, or the owner of an installation
#    under ~/.local) keeps the files per user too, never beside the program.
owner_home=$root/owner
mkdir -p "$owner_home"
chmod -R u+w "$prefix"
program_env on
(cd "$owner_home" && env -i "${env_args[@]/#HOME=*/HOME=$owner_home}" "$prefix/bin/feldwerk" /batch) \
    >"$logs/owner.txt" 2>"$logs/owner.err"
expect_line "$logs/owner.txt" \
    "KEMO-Feldwerk: $owner_home/.config/KEMO-Feldwerk/Batch.cfg wurde nicht gefunden!" \
    "/batch by the prefix's owner"
leftover=$(find "$prefix/bin" -mindepth 1 ! -name feldwerk)
[ -z "$leftover" ] || fail "/batch by the prefix's owner wrote into $prefix/bin: $leftover"

if [ "$failures" -gt 0 ]; then
    echo "$failures of the checks failed over $started program runs"
    exit 1
fi
echo "installed program: all checks passed over $started program runs"
