#!/usr/bin/env python3
"""Makes resources/slovnik.sk, the word list the program ships with.

The words are the headwords of the Slovak-English dictionary of Debian's package
dict-freedict-slk-eng (FreeDict, GPL-2+), with the hand-written everyday words of
tools/slovnik-extra.txt added; a word is kept only when the Slovak spelling dictionary of
Debian's package hunspell-sk (sk-spell, GPL-2 or LGPL-2.1 or MPL-1.1), run through the hunspell
program (package hunspell), accepts it in exactly that form, which also drops misspellings and
proper names (the spelling dictionary writes those with a capital). Then: 2 to 10 letters, first letter in upper case, code page 1250, CR LF line ends,
at most 1024 lines.

The two packages are needed only to run this script, not to build the program:
    apt-get install dict-freedict-slk-eng hunspell-sk hunspell
    python3 tools/make_wordlist.py            # writes resources/slovnik.sk
    python3 tools/make_wordlist.py --sample   # also prints the list as UTF-8
"""

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DICTIONARY_INDEX = Path("/usr/share/dictd/freedict-slk-eng.index")
SPELLING = Path("/usr/share/hunspell/sk_SK.dic")
EXTRA = ROOT / "tools" / "slovnik-extra.txt"
OUTPUT = ROOT / "resources" / "slovnik.sk"
MOST_LINES = 1024

# Headwords of the dictionary that pass the spelling check but are no everyday common noun,
# verb, adjective or adverb: pronouns, numerals, particles, a country, archaic or regional
# words, rare trade terms, weapons, tobacco and the inflected forms the index also holds.
DROPPED = set("""
    boh brav cink citara cyprus lineár panciernik pôjd moja moje môj jedna jedno dve áno odkiaľ
    prečo chyžná hradská obličaj hladidlo pijak pisáreň spínadlo spis haring bielizník ploštica
    voš koloniálny karhať činiť štopkať ujec strýc kalamár galoša halienka pelerína kajuta
    kantína slúžka mulica repka rebierko ľadvina nadlaktie predlaktie rovnošata tajomník
    tajomníčka krupobitie britva brošňa jedenkrát dvakrát prsia pôrod bomba granát puška pištoľa
    desať devätnásť dvadsať dvanásť jedenásť osem osemdesiat osemnásť pätnásť sedem sedemnásť
    sto šestnásť šesťdesiat štrnásť štyri štyridsať trinásť tridsať telegram lyža aj on ona ono
    tri prosím ďakujem čísle alumínium astra cvikla datľa debna delo dláto figa kachle kefovať
    kilogram kliešte konzulát kopyto kov koňak kupé lampáš lievik likér malta margarín masť
    mosadz necht nikel náprstok obuvník oblok olovo orgován osa ovos pianíno pilník plece pluh
    podkova podnik podošva podpätok podšívka pokrývka pomník potkan potvrdenka prepelica
    prievoz prišiť pšenica raž robotníčka ruda rýľ sardinka sedliak sedlo siať sito slovinský
    smažiť srnec stajňa suchár sud tabak cigara cigareta fajka truhlár tupý udica uzda veniec
    veslo viazanka vodomet vojsko vrták vrátnik vývrtka víchor vôl zamat zástera úhor účtovník
    šija štetec žať čipka čižma členok letec biftek baranina
""".split())

WORD = re.compile(r"[a-záäčďéíĺľňóôŕšťúýž]{2,10}")

# The Slovak alphabet order, for a list that reads like a dictionary.
ALPHABET = "aáäbcčdďeéfghiíjklĺľmnňoóôpqrŕsštťuúvwxyýzž"


def sort_key(word):
    return [ALPHABET.index(c) for c in word]


def headwords():
    with DICTIONARY_INDEX.open(encoding="utf-8") as index:
        for line in index:
            word = line.split("\t", 1)[0]
            if not word.startswith("00database"):
                yield word


def extra_words():
    with EXTRA.open(encoding="utf-8") as extra:
        for line in extra:
            if not line.startswith("#"):
                yield from line.split()


def misspelled(words):
    """The words that hunspell with the Slovak dictionary does not accept as they stand."""
    checked = subprocess.run(["hunspell", "-d", str(SPELLING.with_suffix("")), "-i", "utf-8", "-l"],
                             input="\n".join(words), capture_output=True, text=True,
                             encoding="utf-8", check=True)
    return set(checked.stdout.split())


def main():
    for path in (DICTIONARY_INDEX, SPELLING, Path("/usr/bin/hunspell")):
        if not path.exists():
            sys.exit(f"{path} is missing: apt-get install dict-freedict-slk-eng hunspell-sk hunspell")
    candidates = [w for w in dict.fromkeys(list(headwords()) + list(extra_words()))
                  if w not in DROPPED]
    shaped = [w for w in candidates if WORD.fullmatch(w)]
    wrong = misspelled(shaped)
    words = {w for w in shaped if w not in wrong}
    refused = [w for w in candidates if w not in words]
    ordered = sorted(words, key=sort_key)
    if len(ordered) > MOST_LINES:
        sys.exit(f"{len(ordered)} words do not fit into {MOST_LINES} lines")
    lines = [w[0].upper() + w[1:] for w in ordered]
    OUTPUT.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1250"))
    print(f"{OUTPUT.relative_to(ROOT)}: {len(lines)} words", file=sys.stderr)
    print("refused: " + " ".join(w for w in refused if " " not in w), file=sys.stderr)
    if "--sample" in sys.argv:
        print(" ".join(lines))


if __name__ == "__main__":
    main()
