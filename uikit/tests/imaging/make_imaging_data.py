#!/usr/bin/env python3
"""Writes the pictures of the imaging tests, the gallery and the benchmark.

GIFs whose every block matters to a test (delays, disposal, offsets, frames
without a control extension, damaged files, thousands of frames) are put
together block by block here, with a plain LZW coder; the other pictures
(JPEG, PNG, BMP, ICO, a still GIF, long animations) come from Pillow.
Usage: make_imaging_data.py <output folder>
"""
import os
import random
import struct
import sys

from PIL import Image, ImageDraw

PALETTE = [(255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0), (255, 0, 255), (255, 255, 0),
           (0, 255, 255)]
WHITE, RED, LIME, BLUE, BLACK, MAGENTA, YELLOW, CYAN = range(8)


def lzw(indices):
    """Codes indices with 8-bit LZW, a clear code before the table grows
    past 9-bit codes, so every code is a 9-bit literal."""
    clear, end = 256, 257
    codes = []
    for i, v in enumerate(indices):
        if i % 200 == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += 9
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def header(width, height, version=b"GIF89a"):
    table = bytearray()
    for r, g, b in PALETTE:
        table += bytes((r, g, b))
    packed = 0x80 | 0x02  # global table of 8 entries
    return version + struct.pack("<HHBBB", width, height, packed, WHITE, 0) + bytes(table)


def control(delay, disposal, transparent=None):
    packed = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xF9\x04" + struct.pack("<BHB", packed, delay, transparent or 0) + b"\x00"


def image(left, top, width, height, colour, claimed=None):
    w, h = claimed or (width, height)
    return b"\x2C" + struct.pack("<HHHHB", left, top, w, h, 0) + b"\x08" + sub_blocks(lzw([colour] * (width * height)))


def application():
    return b"\x21\xFF\x0BNETSCAPE2.0" + b"\x03\x01\x00\x00\x00"


def comment(text):
    return b"\x21\xFE" + sub_blocks(text)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def gifs(folder):
    anim3 = (header(16, 16) + application() + comment(b"made for the tests") +
             control(3, 1) + image(0, 0, 16, 16, RED) +
             control(5, 1) + comment(b"between") + image(0, 0, 16, 16, LIME) +
             image(0, 0, 16, 16, BLUE) + b"\x3B")
    write(folder, "anim3.gif", anim3)
    for disposal in (2, 3):
        data = (header(16, 16) + control(5, 1) + image(0, 0, 16, 16, RED) +
                control(5, disposal) + image(4, 4, 8, 8, BLUE) +
                control(500, 1) + image(0, 0, 4, 4, LIME) + b"\x3B")
        write(folder, "dispose%d.gif" % disposal, data)
    still = header(16, 16) + control(10, 0) + image(0, 0, 16, 16, BLUE) + b"\x3B"
    write(folder, "still_frame.gif", still)
    first = header(16, 16) + control(3, 1) + image(0, 0, 16, 16, RED)
    write(folder, "truncated_first.gif", first[:len(first) - 20])
    three = (header(16, 16) + control(3, 1) + image(0, 0, 16, 16, RED) + control(3, 1) +
             image(0, 0, 16, 16, LIME))
    third = control(3, 1) + image(0, 0, 16, 16, BLUE)
    write(folder, "truncated_third.gif", three + third[:len(third) // 2])
    write(folder, "bad_version.gif", b"GIF88a" + anim3[6:])
    outside = (header(16, 16) + control(5, 2) + image(0, 0, 16, 16, RED) +
               control(5, 3) + image(1000, 1000, 8, 8, BLUE) +
               control(5, 1) + image(4, 4, 8, 8, LIME, claimed=(60000, 60000)) + b"\x3B")
    write(folder, "outside.gif", outside)
    many = bytearray(header(16, 16))
    for i in range(3000):
        many += control(2, 1) + image(i % 16, (i // 16) % 16, 1, 1, 1 + i % 3)
    many += b"\x3B"
    write(folder, "many_frames.gif", bytes(many))
    write(folder, "not_a_gif.gif", bytes(random.Random(7).getrandbits(8) for _ in range(300)))


def pillow_pictures(folder):
    rng = random.Random(11)
    # A 640 x 480 "photo": soft gradients with noise, as a camera gives.
    photo = Image.new("RGB", (640, 480))
    px = photo.load()
    for y in range(480):
        for x in range(640):
            n = rng.randint(-12, 12)
            px[x, y] = (max(0, min(255, x * 255 // 640 + n)), max(0, min(255, y * 255 // 480 + n)),
                        max(0, min(255, 128 + (x - y) // 8 + n)))
    ImageDraw.Draw(photo).ellipse((200, 120, 440, 360), fill=(230, 190, 150))
    photo.save(os.path.join(folder, "photo.jpg"), quality=90)
    small = Image.new("RGB", (54, 40))
    sp = small.load()
    for y in range(40):
        for x in range(54):
            sp[x, y] = (x * 4, y * 6, (x * y) % 256)
    small.save(os.path.join(folder, "small.bmp"))
    small.save(os.path.join(folder, "small.jpg"), quality=95)
    small.save(os.path.join(folder, "small.gif"))
    png = Image.new("RGBA", (20, 10), (0, 0, 255, 255))
    png.putpixel((0, 0), (0, 0, 0, 0))
    png.save(os.path.join(folder, "small.png"))
    Image.new("RGB", (16, 16), (90, 90, 90)).save(os.path.join(folder, "small.ico"), sizes=[(16, 16)])
    Image.new("RGB", (30, 20), (0, 128, 255)).save(os.path.join(folder, "still.png"))
    Image.new("RGB", (30, 20), (0, 128, 255)).save(os.path.join(folder, "still.jpg"), quality=95)
    # A one-channel (gray) JPEG: decoded through a pixel format converter.
    gray = Image.new("L", (37, 23))
    gray.putdata([(x * 7 + y * 3) % 256 for y in range(23) for x in range(37)])
    gray.save(os.path.join(folder, "gray.jpg"), quality=92)
    # Long animations: 36 frames of a turning bar, and a Pillow one with delays.
    frames = []
    for i in range(36):
        f = Image.new("P", (48, 48), 0)
        f.putpalette([c for rgb in PALETTE for c in rgb])
        d = ImageDraw.Draw(f)
        d.rectangle((0, 0, 47, 47), fill=WHITE)
        d.pieslice((4, 4, 44, 44), i * 10, i * 10 + 40, fill=1 + i % 3)
        frames.append(f)
    frames[0].save(os.path.join(folder, "spin36.gif"), save_all=True, append_images=frames[1:], duration=100,
                   loop=0, disposal=1, optimize=False)
    three = []
    for c in (RED, LIME, BLUE):
        f = Image.new("P", (12, 12), c)
        f.putpalette([v for rgb in PALETTE for v in rgb])
        three.append(f)
    three[0].save(os.path.join(folder, "pillow3.gif"), save_all=True, append_images=three[1:],
                  duration=[30, 50, 200], loop=0, disposal=2, optimize=False)
    write(folder, "corrupt.jpg", b"\xFF\xD8\xFF\xE0" + bytes(rng.getrandbits(8) for _ in range(200)))
    write(folder, "empty.bmp", b"")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    gifs(folder)
    pillow_pictures(folder)
    open(os.path.join(folder, "stamp"), "w").close()


if __name__ == "__main__":
    main()
