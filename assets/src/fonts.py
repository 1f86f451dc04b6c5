#!/usr/bin/env python3
"""Writes the fonts the game draws with, cut down to the characters it can show.

Latin text is drawn in DejaVu Sans (regular and bold), any text that holds a Chinese
character in WenQuanYi Micro Hei (the first face of Debian's collection). The Chinese
face keeps every character of the string tables plus printable ASCII (digits, scores,
Latin words inside Chinese text); the Latin faces keep ASCII, Latin-1, common
punctuation and every character of the tables they have. Cut with fontTools' subsetter,
hinting and the layout features kept, so the glyphs draw exactly as from the full fonts.
Reads the string tables that strings.py wrote, so it runs after it.

Usage: fonts.py OUT_DATA_DIR
"""
import glob
import os
import plistlib
import shutil
import subprocess
import sys

DEJAVU = "/usr/share/fonts/truetype/dejavu"
WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
ASCII = "U+0020-007E"
LATIN = ASCII + ",U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2122"

NOTICE = """The font files of this folder are cut-down copies made by assets/src/fonts.py:
they hold only the characters the game draws (glyph outlines, hinting and layout
unchanged). The originals and their licence follow.

"""


def table_text(out):
    chars = set()
    for path in sorted(glob.glob(os.path.join(out, "res", "localized", "*", "string.plist"))):
        with open(path, "rb") as f:
            for value in plistlib.load(f).values():
                chars.update(value)
    chars.discard("\n")
    if not chars:
        sys.exit("fonts: no string tables under %s (run strings.py first)" % out)
    return "".join(sorted(chars))


def subset(source, target, text, unicodes, face=0):
    subprocess.run(["pyftsubset", source, "--font-number=%d" % face, "--text=" + text,
                    "--unicodes=" + unicodes, "--notdef-outline", "--drop-tables+=FFTM",
                    "--output-file=" + target], check=True)
    return os.path.getsize(source), os.path.getsize(target)


def licence(target, parts):
    with open(target, "w", encoding="utf-8") as f:
        f.write(NOTICE)
        for path in parts:
            with open(path, encoding="utf-8") as p:
                f.write(p.read().rstrip("\n") + "\n\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("pyftsubset") is None:
        sys.exit("fonts: pyftsubset is missing (Debian package fonttools)")
    out = sys.argv[1]
    d = os.path.join(out, "fonts")
    os.makedirs(d, exist_ok=True)
    text = table_text(out)
    sizes = [
        subset(os.path.join(DEJAVU, "DejaVuSans.ttf"), os.path.join(d, "DejaVuSans.ttf"), text, LATIN),
        subset(os.path.join(DEJAVU, "DejaVuSans-Bold.ttf"), os.path.join(d, "DejaVuSans-Bold.ttf"), text, LATIN),
        subset(WQY, os.path.join(d, "wqy-microhei.ttf"), text, ASCII),
    ]
    licence(os.path.join(d, "LICENSE-DejaVu.txt"), ["/usr/share/doc/fonts-dejavu-core/copyright"])
    licence(os.path.join(d, "LICENSE-WenQuanYi.txt"),
            ["/usr/share/doc/fonts-wqy-microhei/copyright", "/usr/share/common-licenses/Apache-2.0"])
    print("fonts: %d characters from the string tables; %s" %
          (len(text), ", ".join("%d -> %d bytes" % s for s in sizes)))


if __name__ == "__main__":
    main()
