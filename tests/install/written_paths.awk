# Reads a trace of `strace -f -y -s 4096 -e status=successful` and prints,
# one per line and made absolute, every path the traced processes created,
# wrote, removed, renamed or changed the owner or mode of. Relative names are
# resolved against the folder the call names (the *at calls, whose folder
# argument -y shows) or the process's current folder (followed through
# chdir). cwd is the folder the traced command started in.

function normal(path,    n, parts, out, i, k, stack) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        stack[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; i++) out = out "/" stack[i]
    return out == "" ? "/" : out
}

function absolute(path, base) {
    if (substr(path, 1, 1) == "/") return normal(path)
    return normal(base "/" path)
}

# The text between the first "<" after position `from` and its ">": the
# path strace -y shows for a descriptor.
function decoration(text, from,    rest, lt, gt) {
    rest = substr(text, from)
    lt = index(rest, "<")
    if (lt == 0) return ""
    rest = substr(rest, lt + 1)
    gt = index(rest, ">")
    return gt == 0 ? "" : substr(rest, 1, gt - 1)
}

# Prints every quoted argument of `args`, resolved against the descriptor
# shown before it (the *at calls) or against the current folder.
function quoted_paths(args, base,    rest, q, name, before, dir) {
    rest = args
    while ((q = index(rest, "\"")) > 0) {
        before = substr(rest, 1, q - 1)
        rest = substr(rest, q + 1)
        name = ""
        while (length(rest) > 0) {
            if (substr(rest, 1, 2) == "\\\"" || substr(rest, 1, 2) == "\\\\") {
                name = name substr(rest, 2, 1); rest = substr(rest, 3); continue
            }
            if (substr(rest, 1, 1) == "\"") { rest = substr(rest, 2); break }
            name = name substr(rest, 1, 1); rest = substr(rest, 2)
        }
        dir = base
        if (before ~ /<[^<>]*>, *$/) dir = decoration(before, match(before, /<[^<>]*>, *$/))
        print absolute(name, dir)
    }
}

function handle(pid, call,    name, paren, args, ret, dir) {
    paren = index(call, "(")
    if (paren == 0) return
    name = substr(call, 1, paren - 1)
    args = substr(call, paren + 1)
    if (!(pid in cwd)) cwd[pid] = start
    if (name == "chdir") {
        if (match(args, /^"[^"]*"/)) cwd[pid] = absolute(substr(args, 2, RLENGTH - 2), cwd[pid])
        return
    }
    if (name == "fchdir") { dir = decoration(args, 1); if (dir != "") cwd[pid] = dir; return }
    if (name == "open" || name == "openat" || name == "openat2" || name == "creat") {
        if (name != "creat" && args !~ /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND/) return
        ret = substr(call, match(call, /\) += +[0-9]+</))
        print normal(decoration(ret, 1))
        return
    }
    quoted_paths(substr(args, 1, match(args, /\) += /) - 1), cwd[pid])
}

BEGIN { start = cwd_at_start }

{
    pid = $1
    line = substr($0, length($1) + 2)
    sub(/^ +/, "", line)
    if (line ~ /<unfinished \.\.\.>$/) {
        sub(/ *<unfinished \.\.\.>$/, "", line)
        pending[pid] = line
        next
    }
    if (line ~ /^<\.\.\. [a-z0-9_]+ resumed>/) {
        sub(/^<\.\.\. [a-z0-9_]+ resumed>/, "", line)
        line = pending[pid] line
        delete pending[pid]
    }
    if (line ~ /^\+\+\+ |^--- /) next
    handle(pid, line)
}
