#!/usr/bin/python3
"""Reads a copyright file as Debian's machine-readable format (1.0) with
python3-debian's strict parser: every Files paragraph has its copyright and a
license whose text is given, and each Files pattern matches a file of the
source tree. Usage: check-copyright.py COPYRIGHT SOURCE_DIR"""

import fnmatch
import os
import sys

import debian.copyright


def main():
    path, source = sys.argv[1], sys.argv[2]
    try:
        with open(path, encoding="utf-8") as f:
            parsed = debian.copyright.Copyright(f, strict=True)
    except (ValueError, debian.copyright.Error) as e:
        sys.exit(f"{path}: not machine-readable: {e}")
    problems = []
    texts = {p.license.synopsis for p in parsed.all_license_paragraphs() if p.license.text}
    files = [os.path.relpath(os.path.join(d, n), source)
             for d, _, names in os.walk(source)
             if not os.path.relpath(d, source).startswith((".git", "build"))
             for n in names]
    paragraphs = list(parsed.all_files_paragraphs())
    if not paragraphs:
        problems.append("no Files paragraph")
    for p in paragraphs:
        where = f"Files: {' '.join(p.files)}"
        if not p.copyright:
            problems.append(f"{where} has no Copyright")
        if not p.license or not p.license.synopsis:
            problems.append(f"{where} has no License")
        elif not p.license.text and p.license.synopsis not in texts:
            problems.append(f"{where}: the text of license {p.license.synopsis} is nowhere")
        for pattern in p.files:
            if not any(fnmatch.fnmatchcase(f, pattern) for f in files):
                problems.append(f"{where}: {pattern} matches no file of {source}")
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
