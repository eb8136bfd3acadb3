#!/usr/bin/python3
"""Puts the built page together in OUT, ready for any static host.

Usage: packpage.py OUT INDEX SW DRAWN FACES FIRST_FORM DEST=SOURCE...

Every file of the page but three goes under OUT/v/HASH/, HASH a digest of
them all, so that a new build is a new set of addresses and an unchanged one
keeps its own: a browser can keep them for good. The three stay at OUT's top,
where a visit and the browser's update checks reach them: index.html (INDEX,
with <base href="v/HASH/"> so that every relative address inside it, and in
the scripts and images it loads, resolves into the build's folder, and with
preloads for the module, for the page's modules that main.js imports (not
those it imports later), and for
the faces and pictures FIRST_FORM draws, from DRAWN and FACES), and sw.js (SW, told the folder and the files it keeps).
Each text file gets a brotli (.br) and a gzip (.gz) copy beside it. A SOURCE
that is a folder gives its *.woff2 files. Older builds' folders are removed.
"""
import gzip
import hashlib
import html
import json
import os
import re
import shutil
import subprocess
import sys

COMPRESSED = {".html", ".js", ".css", ".wasm", ".json", ".webmanifest", ".svg", ".copyright"}
# What the browser never asks for: not kept by the service worker.
NOT_KEPT = {".copyright"}
BASE_AFTER = '<meta charset="utf-8">'
PRELOADS = "<!-- preloads -->"
SW_BUILD = re.compile(r"^const build = .*;$", re.M)


def fail(message):
    sys.exit(f"packpage: {message}")


def files_of(pairs):
    """{dest: source} from DEST=SOURCE pairs, folders read for their faces."""
    out = {}
    for pair in pairs:
        dest, sep, source = pair.partition("=")
        if not sep or not dest or not source:
            fail(f"{pair!r} is not DEST=SOURCE")
        if os.path.isdir(source):
            for name in sorted(os.listdir(source)):
                if name.endswith(".woff2"):
                    out[f"{dest.rstrip('/')}/{name}"] = os.path.join(source, name)
        elif os.path.isfile(source):
            out[dest] = source
        else:
            fail(f"{source} is missing")
    return out


def digest(files):
    h = hashlib.sha256()
    for dest in sorted(files):
        with open(files[dest], "rb") as f:
            data = f.read()
        h.update(f"{dest}\0{len(data)}\0".encode())
        h.update(data)
    return h.hexdigest()[:12]


def first_form_draws(drawn_path, faces_path, form):
    """The first form's faces ({address: its families}) and pictures."""
    with open(faces_path, encoding="utf-8") as f:
        faces = json.load(f)
    families, pictures = set(), []
    with open(drawn_path, encoding="utf-8") as f:
        for line in f:
            name, what, *rest = line.rstrip("\n").split("\t")
            if name != form:
                continue
            if what == "face":
                families.add(rest[0])
            # ":/assets/logo.png", the game's resource path, is assets/logo.png here.
            elif what == "picture" and rest[0].removeprefix(":/") not in pictures:
                pictures.append(rest[0].removeprefix(":/"))
    first = {f: sorted(families & set(face["families"])) for f, face in sorted(faces.items()) if form in face["forms"]}
    return first, pictures


IMPORT = re.compile(r'^import\s[^;]*?\sfrom\s*"\./([\w.-]+\.js)"', re.M | re.S)


def static_imports(files, entry):
    """The page's modules that `entry` imports, directly or through another, in order."""
    found, todo = [], [entry]
    while todo:
        with open(files[todo.pop(0)], encoding="utf-8") as f:
            for name in IMPORT.findall(f.read()):
                if name not in files:
                    fail(f"a page module imports ./{name}, which is not among the page's files")
                if name not in found:
                    found.append(name)
                    todo.append(name)
    return found


def index_page(template, folder, modules, faces, pictures):
    with open(template, encoding="utf-8") as f:
        page = f.read()
    if page.count(BASE_AFTER) != 1 or page.count(PRELOADS) != 1:
        fail(f"{template} needs one {BASE_AFTER} and one {PRELOADS}")
    # The module first: it is the largest, and its compile waits on it.
    links = ['<link rel="preload" href="tamborel.wasm" as="fetch" type="application/wasm" crossorigin>']
    # main.js's imports, found at once rather than one round trip after it.
    links += [f'<link rel="modulepreload" href="{html.escape(m)}">' for m in modules]
    # The families each face is for: main.js starts the game once they are in.
    links += [f'<link rel="preload" href="{html.escape(p)}" as="font" type="font/woff2" crossorigin '
              f'data-families="{html.escape(",".join(families))}">' for p, families in faces.items()]
    links += [f'<link rel="preload" href="{html.escape(p)}" as="image">' for p in pictures]
    page = page.replace(BASE_AFTER, f'{BASE_AFTER}\n<base href="{folder}">')
    return page.replace(PRELOADS, "\n".join(links))


def worker(template, folder, kept):
    with open(template, encoding="utf-8") as f:
        script = f.read()
    build = {"folder": folder, "files": ["./"] + [folder + k for k in kept]}
    if len(SW_BUILD.findall(script)) != 1:
        fail(f"{template} needs one line `const build = ...;` for the build to fill in")
    return SW_BUILD.sub(lambda _: f"const build = {json.dumps(build)};", script)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def compress(path):
    """Brotli and gzip copies beside a text file, where they are smaller."""
    if os.path.splitext(path)[1] not in COMPRESSED:
        return
    with open(path, "rb") as f:
        data = f.read()
    try:
        br = subprocess.run(["brotli", "--best", "--stdout", "--no-copy-stat", path],
                            capture_output=True, check=True).stdout
    except FileNotFoundError:
        fail("brotli is missing: scripts/install-deps web installs it")
    except subprocess.CalledProcessError as e:
        fail(f"brotli failed on {path}: {e.stderr.decode(errors='replace').strip()}")
    # No name and no time in the header: the same input gives the same bytes.
    gz = gzip.compress(data, compresslevel=9, mtime=0)
    for suffix, copy in ((".br", br), (".gz", gz)):
        if len(copy) < len(data):
            write(path + suffix, copy)
        elif os.path.exists(path + suffix):
            os.remove(path + suffix)


def main():
    if len(sys.argv) < 8:
        fail("usage: packpage.py OUT INDEX SW DRAWN FACES FIRST_FORM DEST=SOURCE...")
    out, index_template, sw_template, drawn_path, faces_path, first_form, *pairs = sys.argv[1:]
    files = files_of(pairs)
    folder = f"v/{digest(files)}/"
    faces, pictures = first_form_draws(drawn_path, faces_path, first_form)
    for p in [*faces, *pictures]:
        if p not in files:
            fail(f"{first_form} draws {p}, which is not among the page's files")

    # The build's folder is written aside and moved in whole, so that a
    # server never sends half of one.
    target = os.path.join(out, folder)
    if not os.path.isdir(target):
        staging = target.rstrip("/") + ".part"
        shutil.rmtree(staging, ignore_errors=True)
        for dest, source in files.items():
            path = os.path.join(staging, dest)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(source, path)
            compress(path)
        os.rename(staging, target)
    for name in os.listdir(os.path.join(out, "v")):
        if name != folder.split("/")[1]:
            shutil.rmtree(os.path.join(out, "v", name), ignore_errors=True)

    kept = sorted(d for d in files if os.path.splitext(d)[1] not in NOT_KEPT)
    # The game's module, then what main.js imports before it runs; what it
    # imports later (import("./x.js")) is not asked for before the splash.
    modules = ["tamborel.js"] + [m for m in static_imports(files, "main.js") if m != "tamborel.js"]
    write(os.path.join(out, "index.html"), index_page(index_template, folder, modules, faces, pictures).encode())
    write(os.path.join(out, "sw.js"), worker(sw_template, folder, kept).encode())
    for name in ("index.html", "sw.js"):
        compress(os.path.join(out, name))
    # What an earlier build of the page left at the top, before its folder.
    for name in os.listdir(out):
        if name not in {"v", "index.html", "sw.js"} and not re.fullmatch(r"(index\.html|sw\.js)\.(br|gz)", name):
            path = os.path.join(out, name)
            if os.path.isdir(path) and name in {"assets", "fonts"}:
                shutil.rmtree(path)
            elif os.path.isfile(path) and re.fullmatch(r"[\w.-]+\.(js|wasm|css|html)(\.br|\.gz)?", name):
                os.remove(path)
    print(f"packpage: the page in {out}, its files under {folder}")


if __name__ == "__main__":
    main()
