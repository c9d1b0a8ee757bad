#!/usr/bin/env python3
"""Makes the client's skin folder and the pictures of its resource script.

    make_skin.py --manifest res/skin/manifest.tsv --skin-out DIR --res-out DIR [--stamp FILE]

Every row of the manifest names one file, its pixel size, its format, the
recipe that draws it and the artwork it comes from (res/skin/SOURCES.md).
Paths under "skin/" are written below --skin-out, which receives
"themes/blue/zh-cn/..." exactly as the client finds it beside its program
(program folder + "\\themes\\blue\\zh-cn\\"); paths under "res/" are written
to --res-out, where windres finds them for res/VantriClient.rc.

Where it lands in the build tree: the build generates the folder into
<build>/bin/themes/blue/zh-cn (target vantri_skin), beside the shipped
programs in <build>/bin, and copies it beside every other program that reads
the skin (res/CMakeLists.txt: VANTRI_SKIN_USERS).

After writing, every manifest row is checked against its file (exists,
format, size; frames and delays of animated GIFs; magenta where the row asks
for it). A missing or wrong file fails the run, and so the build. Runs with
Debian's python3 (python3-pil), rsvg-convert (librsvg2-bin) and the Debian
artwork packages listed in SOURCES.md; output is deterministic.
"""
import argparse
import concurrent.futures
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the source tree stays clean

from PIL import Image  # noqa: E402

import skinlib  # noqa: E402
from recipes import RECIPES  # noqa: E402

SKIN_PREFIX = "skin/"
RES_PREFIX = "res/"
SKIN_ROOT = "themes/blue/zh-cn"
FORMATS = {"png": "PNG", "bmp": "BMP", "jpg": "JPEG", "gif": "GIF", "ico": "ICO", "cur": "CUR",
           "html": None}


class Row:
    def __init__(self, line_no, fields):
        if len(fields) < 6:
            raise skinlib.SkinError("manifest line %d: six columns expected" % line_no)
        self.line_no = line_no
        self.path, size, self.format, recipe, self.source, checks = fields[:6]
        self.width, self.height = (int(v) for v in size.split("x"))
        self.recipe = recipe.split()
        self.checks = set(c for c in checks.split(",") if c and c != "-")
        if self.format not in FORMATS:
            raise skinlib.SkinError("manifest line %d: unknown format %s" % (line_no, self.format))
        if not self.path.lower().endswith("." + self.format):
            raise skinlib.SkinError("manifest line %d: %s does not end in .%s"
                                    % (line_no, self.path, self.format))

    def target(self, skin_out, res_out):
        if self.path.startswith(SKIN_PREFIX):
            rel = self.path[len(SKIN_PREFIX):]
            return os.path.join(skin_out, SKIN_ROOT, *rel.split("\\"))
        if self.path.startswith(RES_PREFIX):
            return os.path.join(res_out, *self.path[len(RES_PREFIX):].split("\\"))
        raise skinlib.SkinError("manifest line %d: path must start with skin/ or res/" % self.line_no)


def read_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line_no, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#") or line.startswith("path\t"):
                continue
            rows.append(Row(line_no, line.split("\t")))
    seen = set()
    for row in rows:
        key = row.path.lower()
        if key in seen:
            raise skinlib.SkinError("manifest line %d: %s listed twice" % (row.line_no, row.path))
        seen.add(key)
    return rows


def make(row, target):
    fn = RECIPES.get(row.recipe[0])
    if fn is None:
        raise skinlib.SkinError("%s: no recipe %s" % (row.path, row.recipe[0]))
    result = fn(row.width, row.height, *row.recipe[1:])
    fmt = row.format
    if fmt == "html":
        skinlib.ensure_dir(target)
        with open(target, "w", encoding="ascii", newline="") as f:
            f.write(result)
    elif fmt == "gif":
        skinlib.save_gif([im for im, _ in result], [d for _, d in result], target)
    elif fmt == "ico":
        images = result if isinstance(result, list) else [result]
        skinlib.save_ico(images, target)
    elif fmt == "cur":
        skinlib.save_ico(result["images"], target, cursor_hotspot=result["hotspot"])
    else:
        if result.size != (row.width, row.height):
            raise skinlib.SkinError("%s: recipe drew %dx%d" % (row.path, result.width, result.height))
        background = skinlib.MAGENTA if "magenta" in row.checks else skinlib.WHITE
        if fmt == "png":
            skinlib.save_png(result, target)
        elif fmt == "bmp":
            skinlib.save_bmp(result, target, background)
        elif fmt == "jpg":
            skinlib.save_jpg(result, target)


def check(row, target):
    """Problems of one written file, as a list of texts."""
    if not os.path.isfile(target) or os.path.getsize(target) == 0:
        return ["%s: missing" % row.path]
    if row.format == "html":
        return []
    problems = []
    try:
        im = Image.open(target)
    except Exception as exc:  # any decoder failure is a broken file
        return ["%s: does not load (%s)" % (row.path, exc)]
    if im.format != FORMATS[row.format]:
        problems.append("%s: format %s" % (row.path, im.format))
    if row.format in ("ico", "cur"):
        sizes = im.info.get("sizes") or {im.size}
        if (row.width, row.height) not in sizes and (row.width, row.height) != im.size:
            problems.append("%s: no %dx%d entry (%s)" % (row.path, row.width, row.height, sorted(sizes)))
    elif im.size != (row.width, row.height):
        problems.append("%s: size %dx%d" % (row.path, im.width, im.height))
    if row.format == "bmp" and im.mode != "RGB":
        problems.append("%s: BMP mode %s, 24-bit expected" % (row.path, im.mode))
    if "frames" in row.checks:
        frames = getattr(im, "n_frames", 1)
        if not 2 <= frames <= 4:
            problems.append("%s: %d frames" % (row.path, frames))
        for i in range(frames):
            im.seek(i)
            if im.info.get("duration", 0) <= 0:
                problems.append("%s: frame %d has no delay" % (row.path, i))
            if im.convert("RGB").getpixel((0, 0)) != skinlib.WHITE:
                problems.append("%s: frame %d is not on white" % (row.path, i))
    if "animated" in row.checks and getattr(im, "n_frames", 1) < 2:
        problems.append("%s: not animated" % row.path)
    if "magenta" in row.checks:
        rgb = im.convert("RGB")
        corners = [(0, 0), (rgb.width - 1, 0), (0, rgb.height - 1), (rgb.width - 1, rgb.height - 1)]
        if any(rgb.getpixel(p) != skinlib.MAGENTA for p in corners):
            problems.append("%s: corners are not magenta" % row.path)
        # Only exact magenta is see-through: a tint of it shows as pink.
        pink = [p for p in rgb.getdata() if p != skinlib.MAGENTA and p[0] >= 192 and p[2] >= 192 and p[1] <= 128]
        if pink:
            problems.append("%s: %d pink pixels (a tint of the see-through magenta)" % (row.path, len(pink)))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--skin-out", required=True)
    parser.add_argument("--res-out", required=True)
    parser.add_argument("--stamp")
    parser.add_argument("--check-only", action="store_true")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args()

    try:
        rows = read_manifest(args.manifest)
    except skinlib.SkinError as exc:
        print("make_skin: %s" % exc, file=sys.stderr)
        return 1
    targets = [row.target(args.skin_out, args.res_out) for row in rows]
    if not args.check_only:
        failures = []
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(make, row, t): row for row, t in zip(rows, targets)}
            for future in concurrent.futures.as_completed(futures):
                try:
                    future.result()
                except Exception as exc:
                    failures.append("%s: %s" % (futures[future].path, exc))
        if failures:
            for text in sorted(failures):
                print("make_skin: " + text, file=sys.stderr)
            return 1
    problems = []
    for row, target in zip(rows, targets):
        problems += check(row, target)
    if problems:
        for text in problems:
            print("make_skin: " + text, file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d files\n" % len(rows))
    print("make_skin: %d files" % len(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
