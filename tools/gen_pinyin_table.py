#!/usr/bin/env python3
"""Generate src/core/text/pinyin_table.cpp, the reading table of the pinyin converter.

The reading table holds one syllable number per double-byte GBK code: 126 lead
bytes (0x81..0xFE) times 191 trail bytes (0x40..0xFE), entry
(lead - 0x81) * 191 + (trail - 0x40). A number k > 0 is entry k of the syllable
list kSyllables in src/core/text/pinyin.cpp, which this script reads, so the two
files always agree; 0 means the code has no reading.

Source of the readings: the Unicode Han database file Unihan_Readings.txt.bz2
as Debian ships it in the package unicode-data. For each GBK code the script
decodes the code with Python's 'gbk' codec and takes the first reading of the
character's kMandarin field (the common reading). Tones are removed, u with
diaeresis is written v (lv, nv), except in lue and nue. Where that syllable is
not in the syllable list, the next readings of kMandarin, kTGHZ2013, kXHC1983
and kHanyuPinyin are tried in this order; a few syllabic nasals are then
mapped to the nearest listed syllable (SYLLABLE_ALIASES). READING_OVERRIDES
chooses the everyday reading for the few characters whose first kMandarin
reading is not the one used in names.

Only the Chinese characters get readings: GB2312 rows 0xB0..0xF7 and the GBK
extension lead bytes 0x81..0xA0 and 0xAA..0xFD. The symbol rows 0xA1..0xA9
and the lead byte 0xFE get none.

Regenerate (from the repository root, after `apt-get install unicode-data`):

    python3 tools/gen_pinyin_table.py

Options: --unihan FILE (the .txt or .txt.bz2 file), --syllables FILE (the C++
file holding kSyllables), --output FILE. A summary goes to stderr. Uses the
Python standard library only. Commit the regenerated file.
"""

import argparse
import bz2
import collections
import pathlib
import re
import sys
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_UNIHAN = pathlib.Path("/usr/share/unicode/Unihan_Readings.txt.bz2")
DEFAULT_SYLLABLES = ROOT / "src/core/text/pinyin.cpp"
DEFAULT_OUTPUT = ROOT / "src/core/text/pinyin_table.cpp"

LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0xFF)
SYLLABLE_COUNT = 405
EMPTY_SYLLABLE = 394

# Fields searched for a reading, in this order.
READING_FIELDS = ("kMandarin", "kTGHZ2013", "kXHC1983", "kHanyuPinyin")

# Syllables that are not in the list, written as the nearest listed syllable.
SYLLABLE_ALIASES = {
    "ng": "n",  # 嗯 ng is the same interjection as n
    "hng": "heng",  # 哼 hng
    "hm": "m",  # 噷 hm
}

# Characters whose first kMandarin reading is not the one used in names.
READING_OVERRIDES = {
    "长": "chang",  # 长安, 长城, 长春, 长沙 (kMandarin gives zhang first)
}

# Readings the result must give; the script stops if one is wrong.
EXPECTED = {
    "车": "che",
    "辆": "liang",
    "略": "lue",
    "虐": "nue",
    "吕": "lv",
    "女": "nv",
    "张": "zhang",
    "三": "san",
    "长": "chang",
    "谁": "shui",
    "嗯": "n",
}


def read_syllables(path):
    text = path.read_text(encoding="utf-8")
    match = re.search(r"kSyllables\[\]\s*=\s*\{(.*?)\};", text, re.S)
    if not match:
        sys.exit(f"{path}: no kSyllables list found")
    syllables = re.findall(r'"([a-z]*)"', match.group(1))
    if len(syllables) != SYLLABLE_COUNT or syllables[EMPTY_SYLLABLE - 1] != "":
        sys.exit(f"{path}: kSyllables must hold {SYLLABLE_COUNT} entries, entry {EMPTY_SYLLABLE} empty")
    numbers = {s: k for k, s in enumerate(syllables, start=1) if s}
    if len(numbers) != SYLLABLE_COUNT - 1:
        sys.exit(f"{path}: kSyllables holds a syllable twice")
    return syllables, numbers


def read_unihan(path):
    """Returns {character: {field: value}} for the reading fields."""
    opener = bz2.open if path.suffix == ".bz2" else open
    data = collections.defaultdict(dict)
    with opener(path, "rt", encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in READING_FIELDS:
                data[chr(int(code[2:], 16))][field] = value
    return data


def readings(fields):
    """All readings of one character, with tones, in the order of READING_FIELDS."""
    result = []
    for field in READING_FIELDS:
        for token in fields.get(field, "").replace(",", " ").split():
            # kTGHZ2013, kXHC1983 and kHanyuPinyin put a page reference before ':'.
            token = token.rsplit(":", 1)[-1]
            if token:
                result.append(token)
    return result


def toneless(reading):
    """hé -> he, lǚ -> lv, lüè -> lue, ê̄ -> e."""
    decomposed = unicodedata.normalize("NFD", reading.lower()).replace("u\u0308", "v")
    plain = "".join(ch for ch in decomposed if not unicodedata.combining(ch))
    plain = re.sub(r"[^a-z]", "", plain)
    return {"lve": "lue", "nve": "nue"}.get(plain, plain)


def choose(character, fields, numbers, unlisted):
    """Syllable of one character, or None."""
    if character in READING_OVERRIDES:
        return READING_OVERRIDES[character]
    candidates = [toneless(r) for r in readings(fields)]
    for syllable in candidates:
        if syllable in numbers:
            return syllable
    for syllable in candidates:
        if syllable in SYLLABLE_ALIASES:
            return SYLLABLE_ALIASES[syllable]
    if candidates:
        unlisted[candidates[0]] += 1
    return None


def has_readings(lead):
    return 0x81 <= lead <= 0xA0 or 0xAA <= lead <= 0xFD


def build_table(data, numbers):
    table = [0] * (len(LEADS) * len(TRAILS))
    stats = collections.Counter()
    unlisted = collections.Counter()
    without = []
    later = []
    chosen = {}
    for lead in LEADS:
        if not has_readings(lead):
            continue
        for trail in TRAILS:
            try:
                character = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue  # unassigned or user-defined code
            stats["characters"] += 1
            # Compatibility ideographs (e.g. at 0xFD9C) read as their unified form.
            fields = data.get(character) or data.get(unicodedata.normalize("NFC", character), {})
            syllable = choose(character, fields, numbers, unlisted)
            if syllable is None:
                without.append(f"{lead:02X}{trail:02X} {character}")
                continue
            first = readings(fields)[:1]
            if character not in READING_OVERRIDES and first and toneless(first[0]) != syllable:
                later.append(f"{character} {syllable}")
            table[(lead - LEADS.start) * len(TRAILS) + (trail - TRAILS.start)] = numbers[syllable]
            chosen[character] = syllable
            stats["with reading"] += 1
    return table, chosen, stats, unlisted, without, later


def write_table(path, table):
    out = [
        "// Generated by tools/gen_pinyin_table.py from the Unicode Han database",
        "// (Unihan_Readings.txt, field kMandarin). Do not edit; regenerate with",
        "//     python3 tools/gen_pinyin_table.py",
        "// One syllable number per double-byte GBK code, entry (lead - 0x81) * 191 +",
        "// (trail - 0x40); the numbers index kSyllables in pinyin.cpp, 0 = no reading.",
        "",
        "#include <cstdint>",
        "",
        "namespace korvane::pinyin_data {",
        "",
        f"extern const std::uint16_t kReadingTable[{len(LEADS)} * {len(TRAILS)}];",
        f"const std::uint16_t kReadingTable[{len(LEADS)} * {len(TRAILS)}] = {{",
    ]
    per_line = 24
    for row, lead in enumerate(LEADS):
        values = table[row * len(TRAILS):(row + 1) * len(TRAILS)]
        out.append(f"// lead 0x{lead:02X}")
        for start in range(0, len(values), per_line):
            out.append(",".join(str(v) for v in values[start:start + per_line]) + ",")
    out += ["};", "", "} // namespace korvane::pinyin_data", ""]
    path.write_text("\n".join(out), encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", type=pathlib.Path, default=DEFAULT_UNIHAN)
    parser.add_argument("--syllables", type=pathlib.Path, default=DEFAULT_SYLLABLES)
    parser.add_argument("--output", type=pathlib.Path, default=DEFAULT_OUTPUT)
    args = parser.parse_args()

    syllables, numbers = read_syllables(args.syllables)
    for syllable in list(SYLLABLE_ALIASES.values()) + list(READING_OVERRIDES.values()):
        if syllable not in numbers:
            sys.exit(f"'{syllable}' is not in the syllable list")
    data = read_unihan(args.unihan)
    table, chosen, stats, unlisted, without, later = build_table(data, numbers)

    wrong = {c: (chosen.get(c), s) for c, s in EXPECTED.items() if chosen.get(c) != s}
    if wrong:
        sys.exit(f"unexpected readings (got, expected): {wrong}")

    write_table(args.output, table)
    print(f"{args.output}: {stats['with reading']} of {stats['characters']} characters have a reading, "
          f"{len(later)} through a later reading {later}", file=sys.stderr)
    print(f"unlisted syllables without a listed alternative: {sum(unlisted.values())} "
          f"{dict(unlisted.most_common())}", file=sys.stderr)
    print(f"characters without a reading: {len(without)} {without}", file=sys.stderr)
    used = {syllables[n - 1] for n in table if n}
    unused = [s for s in syllables if s and s not in used]
    print(f"listed syllables no character uses: {unused}", file=sys.stderr)


if __name__ == "__main__":
    main()
