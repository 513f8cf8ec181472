#!/usr/bin/env python3
"""Puts the web site together from the built program (tile-rescue.js/.wasm), the assets and the
page's files: the fonts cut to the characters the game draws, the file package, the page, the
manifest, the icons and the service worker with the list of files it keeps for offline play.

    site.py --root REPO --build CMAKE_BUILD_DIR --out SITE_DIR --work WORK_DIR
"""
import argparse
import hashlib
import json
import os
import pathlib
import shutil
import subprocess
import sys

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


def subset(font: str, text: str, out: pathlib.Path, work: pathlib.Path) -> pathlib.Path:
    """pyftsubset, once per font and character set; returns the kept cut."""
    stat = os.stat(font)
    key = hashlib.sha256(f"{font}|{stat.st_size}|{stat.st_mtime_ns}|{text}".encode()).hexdigest()[:16]
    cached = work / f"{pathlib.Path(font).stem}-{key}.ttf"
    if not cached.exists():
        chars = work / f"chars-{key}.txt"
        chars.write_text(text, encoding="utf-8")
        subprocess.run(["pyftsubset", font, f"--text-file={chars}", f"--output-file={cached}.tmp",
                        "--layout-features=*", "--name-IDs=*", "--notdef-outline"], check=True)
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


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True, type=pathlib.Path)
    ap.add_argument("--build", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    ap.add_argument("--work", required=True, type=pathlib.Path)
    a = ap.parse_args()
    web = a.root / "web"
    assets = a.root / "assets"
    a.work.mkdir(parents=True, exist_ok=True)
    fonts = a.work / "fonts"
    fonts.mkdir(exist_ok=True)
    if a.out.exists():
        shutil.rmtree(a.out)
    a.out.mkdir(parents=True)

    # The emoji font only paints the pictures; the text fonts also get ASCII and Latin-1 (numbers,
    # names, anything a text may be built from).
    text = characters(assets)
    latin = "".join(chr(c) for c in range(0x20, 0x7F)) + "".join(chr(c) for c in range(0xA0, 0x100))
    packed = [(fonts / "emoji.ttf", EMOJI)]
    kept = {subset(EMOJI, text, fonts / "emoji.ttf", a.work)}
    for font in TEXT_FONTS:
        name = pathlib.Path(font).name
        kept.add(subset(font, latin + text, fonts / name, a.work))
        packed.append((fonts / name, font))
    # Cuts for other character sets are not needed any more.
    for old in a.work.glob("*.ttf"):
        if old not in kept:
            old.unlink()
    for old in a.work.glob("chars-*.txt"):
        old.unlink()

    # One package with the assets and the fonts, at the paths the program reads.
    packager = [sys.executable, "/usr/share/emscripten/tools/file_packager.py", str(a.out / "tile-rescue.data"),
                "--preload", f"{assets}@/assets"] + [f"{src}@{dst}" for src, dst in packed] + \
               [f"--js-output={a.out / 'tile-rescue-data.js'}"]
    done = subprocess.run(packager, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # Its reminder to link with -sFORCE_FILESYSTEM is heeded (cmake/TileWeb.cmake).
    sys.stderr.write("".join(l for l in done.stderr.splitlines(True) if "FORCE_FILESYSTEM" not in l))
    done.check_returncode()

    for name in ("tile-rescue.js", "tile-rescue.wasm"):
        shutil.copyfile(a.build / name, a.out / name)
    for name in ("index.html", "page.js", "page.css", "manifest.webmanifest"):
        shutil.copyfile(web / name, a.out / name)
    shutil.copytree(web / "icons", a.out / "icons")

    # The service worker keeps every file of this version; a new version is a new cache.
    files = sorted(p for p in a.out.rglob("*") if p.is_file())
    names = ["./"] + [p.relative_to(a.out).as_posix() for p in files]
    worker = (web / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("__TILE_VERSION__", digest(files)).replace("__TILE_FILES__", json.dumps(names))
    (a.out / "sw.js").write_text(worker, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
