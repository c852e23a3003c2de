#!/usr/bin/python3
"""Cuts the labels' TrueType font down to the characters the game draws with it, for the web build's data.

The game's TrueType labels show texts of the string tables and numbers (the player's name only where a host
knows one, which a browser does not). The full font is 5 MB; the cut one keeps, of the collection's first face
(the one the game opens), every glyph those texts need with its outline, metrics, hinting and kerning, so it
draws them to the same pixels, and is written as a collection of that one face where the full one was.

Usage: subset_font.py FONT OUT TABLE...   (TABLE: the string tables, String<lang>.txt, key=value lines)
"""
import logging
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

# Digits, Latin letters and punctuation: numbers, scores and the English texts.
PRINTABLE_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))


def table_characters(path):
    """Every character of the texts of one string table (its comments and keys aside)."""
    chars = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith(";") or "=" not in line:
                continue
            chars |= set(line.split("=", 1)[1].replace("\\n", ""))
    return chars


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    source, out, tables = sys.argv[1], sys.argv[2], sys.argv[3:]
    chars = set(PRINTABLE_ASCII)
    for table in tables:
        chars |= table_characters(table)
    font = TTFont(source, fontNumber=0)
    missing = sorted(c for c in chars if ord(c) not in font.getBestCmap())
    if missing:
        sys.exit("subset_font: %s has no glyph for %s" % (source, " ".join("U+%04X" % ord(c) for c in missing)))
    # Tables it has no use for (a font editor's time stamps) it drops, saying so; that is no news here.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(chars)))
    subsetter.subset(font)
    collection = TTCollection()
    collection.fonts = [font]
    collection.save(out)


if __name__ == "__main__":
    main()
