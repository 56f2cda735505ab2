#!/usr/bin/env python3
"""Writes src/data/jet/SortCodeTable.inc: the codes Access gives each character
of Unicode's basic plane in the text keys of its indexes, for the "General"
sort order (Access 2010 and later), its legacy form (Access 2000 to 2007) and
the Jet 3 order (Access 97), packed into two-stage tables that the jet engine
reads with one look-up per character.

The facts come from the code tables published with the test and resource data
of a public Java library for Access files (Apache License 2.0), kept in
../shared/data/access/sortcodes/. Two facts of that data are contradicted by
the index entries Access itself wrote (../shared/data/access/); the files win
(see jet3_order). The build never runs this script.

    gen_sortcodes.py [OUTPUT]           write the table (default: the source tree's)
    gen_sortcodes.py --check [FILE]     exit 1 when FILE differs from what the
                                        codes make, 77 when the codes are absent
"""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CODES = ROOT.parent / "shared" / "data" / "access" / "sortcodes"
DEFAULT_OUT = ROOT / "src" / "data" / "jet" / "SortCodeTable.inc"

BLOCK = 32  # characters per second-stage block
LAST_CHAR = 0xFFFF

# Kinds of a cell; SortCodes.cpp reads the same numbers.
IGNORED, SIMPLE, INTERNATIONAL, UNPRINTABLE, MODIFIER = 0, 1, 2, 3, 4
KANA_SMALL, KANA, SIGNIFICANT, SURROGATE, REFUSED, LONG = 5, 6, 7, 8, 9, 10
MAX_INLINE_DIRECT = 4
MAX_INLINE, MAX_EXTRA = 8, 3


def code_bytes(text):
    """Hex digits to bytes; the published files drop a leading zero."""
    if not text:
        return b""
    if len(text) % 2:
        text = "0" + text
    return bytes.fromhex(text)


class Code:
    """One character's code: its kind, the bytes it puts into the key text
    (inline), its extra bytes, and the one byte some kinds carry."""

    def __init__(self, kind, inline=b"", extra=b"", byte=0):
        if len(inline) > MAX_INLINE or len(extra) > MAX_EXTRA:
            sys.exit(f"code too long: {inline.hex()} {extra.hex()}")
        self.kind, self.inline, self.extra, self.byte = kind, inline, extra, byte

    def key(self):
        return (self.kind, self.inline, self.extra, self.byte)


def parse_line(line, where):
    letter, fields = line[:1], line[1:].split(",") if len(line) > 1 else []

    def want(n):
        if len(fields) != n:
            sys.exit(f"{where}: expected {n} fields in {line!r}")

    if letter == "X":
        return Code(IGNORED)
    if letter == "S":
        want(1)
        return Code(SIMPLE, code_bytes(fields[0]))
    if letter == "I":
        want(2)
        return Code(INTERNATIONAL, code_bytes(fields[0]), code_bytes(fields[1]))
    if letter == "U":
        want(1)
        (b,) = code_bytes(fields[0])
        return Code(UNPRINTABLE, byte=b)
    if letter == "P":
        want(1)
        (b,) = code_bytes(fields[0])
        return Code(MODIFIER, byte=b)
    if letter == "Z":
        want(3)
        kind = KANA_SMALL if fields[2] == "1" else KANA
        return Code(kind, code_bytes(fields[0]), code_bytes(fields[1]))
    if letter == "G":
        want(1)
        return Code(SIGNIFICANT, code_bytes(fields[0]), byte=1)
    sys.exit(f"{where}: unknown kind {letter!r}")


def read_lines(name):
    return (CODES / name).read_text(encoding="ascii").splitlines()


def general_order(first, rest, surrogate):
    """The 256 codes of the first file, then one line per character from
    U+0100 on, surrogates left out (their codes are computed from the unit)."""
    head, tail = read_lines(first), read_lines(rest)
    if len(head) != 256:
        sys.exit(f"{first}: {len(head)} lines")
    codes = [parse_line(line, f"{first}:{i + 1}") for i, line in enumerate(head)]
    lines = iter(enumerate(tail))
    for c in range(0x100, LAST_CHAR + 1):
        if 0xD800 <= c <= 0xDFFF:
            codes.append(Code(surrogate))
            continue
        n, line = next(lines)
        codes.append(parse_line(line, f"{rest}:{n + 1}"))
    if next(lines, None) is not None:
        sys.exit(f"{rest}: more lines than characters")
    return codes


# The computed codes of surrogates are proven for the newer order only (the
# emoji of testEmoticonsV2010.accdb); no file shows a surrogate in a key of the
# legacy order, so the engine makes no such key rather than a guessed one.
LEGACY_SURROGATE = REFUSED

# What nwind.mdb and testIndexCodesV1997.mdb hold where the published Jet 3
# codes say otherwise:
# - U+0000 is keyed 0x10 like the other control characters, not ignored;
# - ß, æ, Æ, œ and Œ are two letters whose each may carry an accent: they
#   take two places among the accent codes (seen for ß, and the same for the
#   others whose codes are two such letters).
JET3_NUL = Code(SIMPLE, b"\x10")


def jet3_order():
    lines = read_lines("index_codes_gen_97.txt")
    if len(lines) != 256:
        sys.exit("index_codes_gen_97.txt: not 256 lines")
    by_byte = [parse_line(line, f"index_codes_gen_97.txt:{i + 1}") for i, line in enumerate(lines)]
    by_byte[0] = JET3_NUL
    significant = {c.inline[0] for c in by_byte if c.kind == SIGNIFICANT}
    for i, c in enumerate(by_byte):
        if c.kind == SIMPLE and len(c.inline) > 1:
            count = sum(1 for b in c.inline if b in significant)
            if count:
                by_byte[i] = Code(SIGNIFICANT, c.inline, byte=count)
    # The characters Windows-1252 puts at 0x80..0x9F, and any other character
    # a Jet 3 text cannot hold.
    mapped = {}
    for line in read_lines("index_mappings_ext_gen_97.txt"):
        if line.strip():
            char, byte = (int(v) for v in line.split(","))
            mapped[char] = byte
    limit = (max(mapped) // BLOCK + 1) * BLOCK
    codes = []
    for c in range(limit):
        if c < 0x100:
            codes.append(by_byte[c])
        elif c in mapped:
            codes.append(by_byte[mapped[c]])
        else:
            codes.append(Code(REFUSED))
    return codes


class Packer:
    """Second-stage blocks shared by all orders, and the codes too long or too
    far from their block's base for a cell."""

    def __init__(self):
        self.blocks, self.block_index = [], {}
        self.long_codes, self.long_index = [], {}

    def long(self, code):
        k = code.key()
        if k not in self.long_index:
            self.long_index[k] = len(self.long_codes)
            self.long_codes.append(code)
        return self.long_index[k]

    @staticmethod
    def direct(code):
        return (
            code.kind in (SIMPLE, INTERNATIONAL, KANA_SMALL, KANA, SIGNIFICANT)
            and 1 <= len(code.inline) <= MAX_INLINE_DIRECT
            and len(code.extra) <= 1
        )

    def cell(self, code, base):
        if code.kind in (IGNORED, SURROGATE, REFUSED):
            return code.kind
        if code.kind in (UNPRINTABLE, MODIFIER):
            return code.kind | code.byte << 8
        if self.direct(code):
            delta = int.from_bytes(code.inline, "big") - base
            if 0 <= delta <= 0xFFFF:
                extra = code.extra[0] if code.extra else code.byte
                has_extra = 1 if code.extra else 0
                return code.kind | len(code.inline) << 4 | has_extra << 7 | extra << 8 | delta << 16
        return LONG | self.long(code) << 16

    def order(self, codes):
        stage = []
        for start in range(0, len(codes), BLOCK):
            chunk = codes[start : start + BLOCK]
            values = [int.from_bytes(c.inline, "big") for c in chunk if self.direct(c)]
            base = min(values) if values else 0
            cells = tuple(self.cell(c, base) for c in chunk)
            if cells not in self.block_index:
                self.block_index[cells] = len(self.blocks)
                self.blocks.append(cells)
            stage.append((self.block_index[cells], base))
        return stage


def rows(values, per_line, fmt):
    items = [fmt % v for v in values]
    return [", ".join(items[i : i + per_line]) + "," for i in range(0, len(items), per_line)]


def render():
    packer = Packer()
    orders = [
        ("General", packer.order(general_order("index_codes_gen.txt", "index_codes_ext_gen.txt", SURROGATE))),
        ("Legacy", packer.order(general_order("index_codes_genleg.txt", "index_codes_ext_genleg.txt", LEGACY_SURROGATE))),
        ("Jet3", packer.order(jet3_order())),
    ]
    cells = [c for block in packer.blocks for c in block]
    size = len(cells) * 4 + sum(len(s) * 6 for _, s in orders) + len(packer.long_codes) * 16
    out = [
        "// clang-format off",
        "// Generated by scripts/gen_sortcodes.py; do not edit.",
        "// The codes of Access's text sort orders, from the code tables published",
        "// with the test data of a public Java library for Access files (Apache",
        "// License 2.0; ../shared/data/access/sortcodes/, its LICENSE.txt), with",
        "// the two Jet 3 facts the files made by Access correct (see the script).",
        f"// {len(packer.blocks)} blocks of {BLOCK} cells, {len(packer.long_codes)} long codes, "
        f"{size} bytes in all.",
        "",
        f"constexpr std::size_t kBlockSize = {BLOCK};",
        "",
        f"constexpr std::uint32_t kCells[{len(cells)}] = {{",
    ]
    out += rows(cells, 8, "0x%08X")
    out += ["};", ""]
    for name, stage in orders:
        out.append(f"constexpr std::uint16_t k{name}Blocks[{len(stage)}] = {{")
        out += rows([b for b, _ in stage], 16, "%d")
        out += ["};", f"constexpr std::uint32_t k{name}Bases[{len(stage)}] = {{"]
        out += rows([base for _, base in stage], 8, "0x%X")
        out += ["};", ""]
    out.append(f"constexpr LongCode kLongCodes[{len(packer.long_codes)}] = {{")
    for c in packer.long_codes:
        extra = int.from_bytes(c.extra, "big")
        inline = int.from_bytes(c.inline, "big")
        out.append(f"    {{{c.kind}, {len(c.inline)}, {len(c.extra)}, {c.byte}, 0x{extra:X}, 0x{inline:X}}},")
    out.append("};")
    return "\n".join(out) + "\n"


def main(argv):
    if not CODES.is_dir():
        print(f"the code tables are absent: {CODES}", file=sys.stderr)
        return 77
    if argv[:1] == ["--check"]:
        path = pathlib.Path(argv[1]) if len(argv) > 1 else DEFAULT_OUT
        if path.read_text(encoding="ascii") != render():
            print(f"{path} is not what {CODES} make; run scripts/gen_sortcodes.py", file=sys.stderr)
            return 1
        return 0
    out = pathlib.Path(argv[0]) if argv else DEFAULT_OUT
    out.write_text(render(), encoding="ascii")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
