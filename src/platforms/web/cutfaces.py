#!/usr/bin/python3
"""Cuts the page's font files down to the letters the game draws, as woff2.

Usage: cutfaces.py DRAWN RULES OUT FONT...

DRAWN is tamborel-drawn's output (each form's faces with their captions),
RULES the face table's @font-face rules (src/view/faces.cmake), each naming
its face's Debian file as url(fonts/FILE); FONT those files. Each file is
cut to the letters of every face that uses it, plus what the drawing needs
besides its captions: every digit for a face whose caption is a number (a
score shows any), "Hg" that the page measures a line's height with, and, in
a TrueType file, the letters FreeType's autohinter measures to place its
hinting zones (without them the same letter is hinted to other pixels; a CFF
file carries its zones in its own hints). A face no form draws (the
dialogs') is cut to Latin-1. Writes OUT/NAME.woff2 for each FILE,
OUT/faces.css (the rules on the cut files; a letter outside a cut is drawn
in the browser's own face), and OUT/faces.json: for each cut file, its
families, the forms that draw with it and the file it was cut from.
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


RULE = re.compile(r"@font-face\s*\{([^}]*)\}")


def rules(path):
    """(rule, family, file name) for each @font-face rule of the sheet."""
    with open(path, encoding="utf-8") as f:
        css = f.read()
    out = []
    for rule in RULE.finditer(css):
        body = rule.group(1)
        family = re.search(r"font-family:\s*\"([^\"]+)\"", body)
        src = re.search(r"src:\s*url\(\s*fonts/([^)\s]+)\s*\)", body)
        if not family or not src:
            fail(f"{path}: an @font-face rule without a family or a url(fonts/FILE): {body.strip()}")
        out.append((rule.group(0), family.group(1), src.group(1)))
    return out


def cff(path):
    """Whether a font file's outlines are CFF, with hints of their own."""
    with open(path, "rb") as f:
        return f.read(4) == b"OTTO"


def woff2(name):
    return os.path.splitext(name)[0] + ".woff2"


def main():
    if len(sys.argv) < 5:
        fail("usage: cutfaces.py DRAWN RULES OUT FONT...")
    drawn_path, rules_path, out_dir, *fonts = sys.argv[1:]
    sources = {os.path.basename(p): p for p in fonts}

    drawn = {}  # family -> (letters, forms)
    with open(drawn_path, encoding="utf-8") as f:
        for line in f:
            form, what, *rest = line.rstrip("\n").split("\t")
            if what != "face":
                continue
            family, caption = rest
            letters, forms = drawn.setdefault(family, (set(), set()))
            letters.update(caption)
            if caption.isdigit():
                letters.update(DIGITS)
            forms.add(form)

    table = rules(rules_path)
    files = {}  # font file name -> (letters, forms)
    for _, family, name in table:
        letters, forms = files.setdefault(name, (set(), set()))
        if family in drawn:
            letters.update(drawn[family][0])
            forms.update(drawn[family][1])
    missing = sorted(set(drawn) - {family for _, family, _ in table})
    if missing:
        fail(f"the game draws {', '.join(missing)}, which {rules_path} has no @font-face rule for")

    os.makedirs(out_dir, exist_ok=True)
    faces = {}
    with tempfile.TemporaryDirectory() as work:
        for name, (letters, forms) in sorted(files.items()):
            if name not in sources:
                fail(f"{rules_path} names fonts/{name}, but no font file {name} was given")
            cut = os.path.join(work, name)
            if letters:
                hinted = set(MEASURED) | (set() if cff(sources[name]) else set(HINTING))
                which = ["--text=" + "".join(sorted(letters | hinted))]
            else:
                which = ["--unicodes=" + LATIN_1]
            # The font's own hinting and its layout (kerning) are kept; glyph
            # names are not needed to draw.
            run(["pyftsubset", sources[name], *which, "--output-file=" + cut])
            run(["woff2_compress", cut])
            shutil.move(os.path.join(work, woff2(name)), os.path.join(out_dir, woff2(name)))
            faces["fonts/" + woff2(name)] = {
                "families": sorted({family for _, family, n in table if n == name}),
                "forms": sorted(forms),
                "source": sources[name],
            }

    css = ["/* The face table's rules (src/view/faces.cpp) on the faces cut to the game's letters. */"]
    for rule, _, name in table:
        css.append(rule.replace(f"url(fonts/{name})", f"url(fonts/{woff2(name)})").replace(" }", " font-display: swap; }"))
    with open(os.path.join(out_dir, "faces.css"), "w", encoding="utf-8") as f:
        f.write("\n".join(css) + "\n")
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
