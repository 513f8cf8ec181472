#!/usr/bin/env python3
"""Puts the web site together from the built program (tile-rescue.js/.wasm), the assets and the
page's files: the fonts cut to the characters the game draws, the file package, every file of
web/, each named after its content (but the page, the manifest and the worker), the table of the
site's files in the page, the service worker with the list it keeps for offline play, and a
precompressed .br and .gz beside every file.

    site.py --root REPO --build CMAKE_BUILD_DIR --out SITE_DIR --work WORK_DIR [--web PAGE_DIR]
"""
import argparse
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

# Debian's fonts, at the paths the program opens them (fonts-noto-color-emoji, fonts-dejavu-core).
EMOJI = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
TEXT_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]


def characters(assets: pathlib.Path) -> str:
    """Every character beyond ASCII in the assets (the art manifest's glyphs, the layouts' and the
    tables' texts), and the joiner and variation selectors emoji sequences use."""
    found = set()
    for path in sorted(assets.rglob("*.json")):
        found.update(c for c in path.read_text(encoding="utf-8") if ord(c) > 0x7E)
    found.update("\u200d\ufe0e\ufe0f")
    return "".join(sorted(found))


def subset(font: str, text: str, out: pathlib.Path, work: pathlib.Path, options=()) -> pathlib.Path:
    """pyftsubset, once per font, character set and options; returns the kept cut."""
    stat = os.stat(font)
    key = hashlib.sha256(f"{font}|{stat.st_size}|{stat.st_mtime_ns}|{text}|{options}|default-features".encode()).hexdigest()[:16]
    cached = work / f"{pathlib.Path(font).stem}-{key}.ttf"
    if not cached.exists():
        chars = work / f"chars-{key}.txt"
        chars.write_text(text, encoding="utf-8")
        # The layout features a shaper applies by itself (kerning, ligatures, marks): the others
        # (alternates, small capitals...) are only ever asked for, and the game asks for none.
        subprocess.run(["pyftsubset", font, f"--text-file={chars}", f"--output-file={cached}.tmp",
                        "--name-IDs=*", "--notdef-outline", *options], check=True)
        os.replace(f"{cached}.tmp", cached)
    out.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(cached, out)
    return cached


def digest(paths) -> str:
    h = hashlib.sha256()
    for p in paths:
        h.update(p.name.encode())
        h.update(p.read_bytes())
    return h.hexdigest()[:16]


# The page, the manifest and the worker keep their names (a browser asks for them by name);
# every other file is named after its bytes, so that a new version never mixes with an old one
# and an update downloads only what changed.
ENTRY_FILES = {"index.html", "manifest.webmanifest", "sw.js"}
# Linked into tile-rescue.js as its pre-js parts (cmake/TileWeb.cmake), and the worker's template.
NOT_SITE_FILES = {"module.js", "ads.js", "gl.js", "sw.js"}
SITE_TABLE = "__TILE_SITE__"
TEXT_SUFFIXES = {".html", ".js", ".css", ".webmanifest", ".json", ".svg"}


def hashed(rel: str, data: bytes) -> str:
    stem, dot, ext = rel.rpartition(".")
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:10]}.{ext}" if dot else f"{rel}.{hashlib.sha256(data).hexdigest()[:10]}"


def rewrite(text: str, names: dict) -> str:
    """Each quoted (or url()-enclosed) reference to a site file, by its new name."""
    for old in sorted(names, key=len, reverse=True):
        text = re.sub(r"""(?<=["'(/])""" + re.escape(old) + r"""(?=["')?#])""", names[old], text)
    return text


def hash_names(site: pathlib.Path) -> dict:
    """Renames every file but the entry files after its content; references in the text files are
    rewritten first, so a file's name also covers the names it refers to. Returns old -> new."""
    files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file())
    names = {}
    # Pictures and the program first, then the texts that name them, the entry files last.
    order = sorted(files, key=lambda f: (f in ENTRY_FILES, pathlib.Path(f).suffix in TEXT_SUFFIXES, f))
    for rel in order:
        path = site / rel
        if pathlib.Path(rel).suffix in TEXT_SUFFIXES:
            text = path.read_text(encoding="utf-8")
            new_text = rewrite(text, names)
            if new_text != text:
                path.write_text(new_text, encoding="utf-8")
        if rel in ENTRY_FILES:
            continue
        new = hashed(rel, path.read_bytes())
        path.rename(site / new)
        names[rel] = new
    return names


def precompress(site: pathlib.Path, work: pathlib.Path) -> None:
    """A .br (brotli -q 11) and a .gz (zopfli, or gzip -9 without it) beside every file, kept in
    the work folder by content, so that a rebuild, or another site of the same build, compresses
    only what changed. What no build used for a day goes."""
    work.mkdir(parents=True, exist_ok=True)
    zopfli = shutil.which("zopfli")
    for path in sorted(p for p in site.rglob("*") if p.is_file()):
        data = path.read_bytes()
        key = hashlib.sha256(data).hexdigest()[:20]
        for ext, make in ((".br", lambda src, dst: subprocess.run(["brotli", "-q", "11", "-f", "-o", dst, src], check=True)),
                          (".gz", lambda src, dst: subprocess.run(
                              (["zopfli", "-c", src] if zopfli else ["gzip", "-9", "-n", "-c", src]),
                              stdout=open(dst, "wb"), check=True))):
            kept = work / (key + ext)
            if kept.exists():
                os.utime(kept)
            else:
                make(str(path), str(kept) + ".tmp")
                os.replace(str(kept) + ".tmp", kept)
            shutil.copyfile(kept, str(path) + ext)
    day_ago = time.time() - 86400
    for old in work.iterdir():
        if old.stat().st_mtime < day_ago:
            old.unlink()

def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True, type=pathlib.Path)
    ap.add_argument("--build", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    ap.add_argument("--work", required=True, type=pathlib.Path)
    ap.add_argument("--web", type=pathlib.Path, help="the page's files (default: REPO/web)")
    a = ap.parse_args()
    web = a.web or a.root / "web"
    assets = a.root / "assets"
    a.work.mkdir(parents=True, exist_ok=True)
    fonts = a.work / "fonts"
    fonts.mkdir(exist_ok=True)
    if a.out.exists():
        shutil.rmtree(a.out)
    a.out.mkdir(parents=True)

    # The emoji font only paints the pictures; the text fonts also get ASCII (numbers, and what the
    # program's own texts are built from: none of them has a letter beyond it, the assets' own
    # letters are in `text`).
    text = characters(assets)
    latin = "".join(chr(c) for c in range(0x20, 0x7F))
    packed = [(fonts / "emoji.ttf", EMOJI)]
    kept = {subset(EMOJI, text, fonts / "emoji.ttf", a.work)}
    for font in TEXT_FONTS:
        name = pathlib.Path(font).name
        # Without their hinting programs (a third of their size): the game draws its texts at
        # phone sizes, where FreeType's own hinting looks the same.
        kept.add(subset(font, latin + text, fonts / name, a.work, ("--no-hinting",)))
        packed.append((fonts / name, font))
    # Cuts for other character sets are not needed any more.
    for old in a.work.glob("*.ttf"):
        if old not in kept:
            old.unlink()
    for old in a.work.glob("chars-*.txt"):
        old.unlink()

    # The assets as the program reads them, the JSON without its indentation (the same values).
    packed_assets = a.work / "assets"
    if packed_assets.exists():
        shutil.rmtree(packed_assets)
    for path in sorted(assets.rglob("*")):
        target = packed_assets / path.relative_to(assets)
        if path.is_dir():
            target.mkdir(parents=True, exist_ok=True)
        elif path.suffix == ".json":
            target.parent.mkdir(parents=True, exist_ok=True)
            value = json.loads(path.read_text(encoding="utf-8"))
            target.write_text(json.dumps(value, ensure_ascii=False, separators=(",", ":")), encoding="utf-8")
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(path, target)

    # One package with the assets and the fonts, at the paths the program reads.
    # Run in the site's folder: the script names the package as the packager was told it.
    packager = [sys.executable, "/usr/share/emscripten/tools/file_packager.py", "tile-rescue.data",
                "--preload", f"{packed_assets.resolve()}@/assets"] + [f"{src.resolve()}@{dst}" for src, dst in packed] + \
               ["--js-output=tile-rescue-data.js"]
    done = subprocess.run(packager, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, cwd=a.out)
    # Its reminder to link with -sFORCE_FILESYSTEM is heeded (cmake/TileWeb.cmake).
    sys.stderr.write("".join(l for l in done.stderr.splitlines(True) if "FORCE_FILESYSTEM" not in l))
    done.check_returncode()
    # The packager names each run with a random id; the package's own digest instead, so that
    # the same files make the same script (and the same name after its content).
    loader = a.out / "tile-rescue-data.js"
    package_id = hashlib.sha256((a.out / "tile-rescue.data").read_bytes()).hexdigest()
    loader.write_text(re.sub(r'"package_uuid": "[^"]*"', f'"package_uuid": "{package_id}"',
                             loader.read_text(encoding="utf-8")), encoding="utf-8")

    for name in ("tile-rescue.js", "tile-rescue.wasm"):
        shutil.copyfile(a.build / name, a.out / name)
    # Every file of web/ belongs to the site, but the program's own part (linked into
    # tile-rescue.js) and the worker's template (filled in below).
    for path in sorted(web.rglob("*")):
        rel = path.relative_to(web)
        if path.is_file() and rel.as_posix() not in NOT_SITE_FILES:
            (a.out / rel).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(path, a.out / rel)

    names = hash_names(a.out)
    site = {
        "version": "",
        "wasm": {"url": names["tile-rescue.wasm"], "size": (a.out / names["tile-rescue.wasm"]).stat().st_size},
        "data": {"url": names["tile-rescue.data"], "size": (a.out / names["tile-rescue.data"]).stat().st_size},
        "scripts": [names["tile-rescue-data.js"], names["tile-rescue.js"]],
    }
    files = sorted(p for p in a.out.rglob("*") if p.is_file())
    site["version"] = digest(files)
    index = a.out / "index.html"
    page = index.read_text(encoding="utf-8")
    if SITE_TABLE not in page:
        raise SystemExit(f"{index}: no {SITE_TABLE} for the table of the site's files")
    index.write_text(page.replace(SITE_TABLE, json.dumps(site, separators=(",", ":"))), encoding="utf-8")

    # The worker's list: the page ("./"), the manifest, and every file under its hashed name.
    # Its version changes with any file, so the browser sees a new worker at the next visit.
    cached = ["./", "manifest.webmanifest"] + sorted(
        p.relative_to(a.out).as_posix() for p in a.out.rglob("*")
        if p.is_file() and p.relative_to(a.out).as_posix() not in ENTRY_FILES)
    worker = (web / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("__TILE_VERSION__", site["version"]).replace("__TILE_FILES__", json.dumps(cached))
    (a.out / "sw.js").write_text(worker, encoding="utf-8")

    precompress(a.out, a.work / "compressed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
