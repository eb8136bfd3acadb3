#!/usr/bin/python3
"""Cuts the page's font files down to the letters the game draws, as woff2.

Usage: cutfaces.py DRAWN STYLE OUT FONT...

DRAWN is tamborel-drawn's output (each form's faces with their captions), STYLE
the page's style sheet, whose @font-face rules name each face's file as
url(fonts/NAME.woff2); FONT the Debian font files, found by NAME. Each file is
cut to the letters of every face that uses it, plus what the drawing needs
besides its captions: the digits a score shows, "Hg" that the page measures
a line's height with, and the letters FreeType's autohinter measures to place
its hinting zones (without them the same letter is hinted to other pixels). A
face no form draws (the dialogs') is cut to Latin-1. Writes OUT/NAME.woff2
and OUT/faces.json: for each file, the forms that draw with it and the
file it was cut from.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

DIGITS = "0123456789"
MEASURED = "Hg"
# The autohinter's Latin blue zones (capital top and bottom, f-top, x-height
# top and bottom, descender) and its standard letters for the stems.
HINTING = "THEZOCQS" "HEZLOCUS" "fijkdbh" "uvxzoesc" "nrxzoesc" "pqgjy" "oO0"
LATIN_1 = "U+0020-007E,U+00A0-00FF"


def fail(message):
    sys.exit(f"cutfaces: {message}")


def rules(style_path):
    """(family, file name) for each @font-face rule of the style sheet."""
    with open(style_path, encoding="utf-8") as f:
        css = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    out = []
    for body in re.findall(r"@font-face\s*\{([^}]*)\}", css):
        family = re.search(r"font-family:\s*\"([^\"]+)\"", body)
        src = re.search(r"src:\s*url\(\s*\"?fonts/([^\")]+\.woff2)\"?\s*\)", body)
        if not family or not src:
            fail(f"{style_path}: an @font-face rule without a family or a url(fonts/NAME.woff2): {body.strip()}")
        out.append((family.group(1), src.group(1)))
    return out


def main():
    if len(sys.argv) < 5:
        fail("usage: cutfaces.py DRAWN STYLE OUT FONT...")
    drawn_path, style_path, out_dir, *fonts = sys.argv[1:]
    sources = {os.path.splitext(os.path.basename(p))[0]: p for p in fonts}

    drawn = {}  # family -> (letters, forms)
    with open(drawn_path, encoding="utf-8") as f:
        for line in f:
            form, what, *rest = line.rstrip("\n").split("\t")
            if what != "face":
                continue
            family, caption = rest
            letters, forms = drawn.setdefault(family, (set(), set()))
            letters.update(caption)
            forms.add(form)

    files = {}  # woff2 name -> (letters, forms)
    families = set()
    for family, name in rules(style_path):
        families.add(family)
        letters, forms = files.setdefault(name, (set(), set()))
        if family in drawn:
            letters.update(drawn[family][0])
            forms.update(drawn[family][1])
    missing = sorted(set(drawn) - families)
    if missing:
        fail(f"the game draws {', '.join(missing)}, which {style_path} has no @font-face rule for")

    os.makedirs(out_dir, exist_ok=True)
    faces = {}
    with tempfile.TemporaryDirectory() as work:
        for name, (letters, forms) in sorted(files.items()):
            stem = name[: -len(".woff2")]
            if stem not in sources:
                fail(f"{style_path} names fonts/{name}, but no font file {stem}.* was given")
            source = sources[stem]
            cut = os.path.join(work, stem + os.path.splitext(source)[1])
            if letters:
                which = ["--text=" + "".join(sorted(letters | set(DIGITS + MEASURED + HINTING)))]
            else:
                which = ["--unicodes=" + LATIN_1]
            # The font's own hinting and its layout (kerning) are kept; glyph
            # names are not needed to draw.
            run(["pyftsubset", source, *which, "--output-file=" + cut])
            run(["woff2_compress", cut])
            shutil.move(os.path.splitext(cut)[0] + ".woff2", os.path.join(out_dir, name))
            faces["fonts/" + name] = {"forms": sorted(forms), "source": source}
    with open(os.path.join(out_dir, "faces.json"), "w", encoding="utf-8") as f:
        json.dump(faces, f, indent=1, sort_keys=True)
        f.write("\n")


def run(command):
    try:
        done = subprocess.run(command, capture_output=True, text=True)
    except FileNotFoundError:
        fail(f"{command[0]} is missing: scripts/install-deps web installs it")
    if done.returncode != 0:
        fail(f"{' '.join(command)} failed:\n{done.stderr.strip()}")


if __name__ == "__main__":
    main()
