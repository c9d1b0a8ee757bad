# Drawing helpers and file writers for the skin generator (make_skin.py):
# colours of the blue theme, artwork loaders (Tango SVG/PNG through
# rsvg-convert, EmojiOne PNG, the Adwaita X cursor), glassy boxes and glyphs,
# and writers for the formats the client reads (PNG, 24-bit BMP, JPEG,
# animated GIF with full frames, ICO and CUR with 32-bit entries).
import io
import os
import struct
import subprocess

from PIL import Image, ImageDraw, ImageFont

SKIN = (55, 143, 193)          # the skin colour, COLORREF 0xC18F37
SKIN_DARK = (5, 93, 143)       # skin colour less 50 a channel
TEXT_DARK = (7, 73, 119)       # labels on the light bands
DEEP = (0, 28, 123)            # element captions
MAGENTA = (255, 0, 255)        # transparent colour of BMP faces
WHITE = (255, 255, 255)

TANGO = "/usr/share/icons/Tango"
EMOJI = "/usr/share/rubygems-integration/all/gems/gemojione-3.3.0/assets/png"
ADWAITA_CURSORS = "/usr/share/icons/Adwaita/cursors"
FONT_CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
FONT_LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

_svg_cache = {}


class SkinError(Exception):
    pass


def mix(a, b, t):
    """Colour a moved towards b by t (0..1)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighten(c, t):
    return mix(c, WHITE, t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


_fonts = {}


def font(size, cjk=True):
    path = FONT_CJK if cjk else FONT_LATIN_BOLD
    if (path, size) not in _fonts:
        if not os.path.exists(path):
            raise SkinError("font missing: " + path)
        _fonts[(path, size)] = ImageFont.truetype(path, size)
    return _fonts[(path, size)]


# ---- artwork loaders -------------------------------------------------------

def tango(name, size):
    """Tango icon 'context/name' as an RGBA square of the given size: the
    hand-drawn PNG when the theme has that size, else the SVG rendered."""
    for side in (16, 22, 24, 32):
        png = "%s/%dx%d/%s.png" % (TANGO, side, side, name)
        if side >= size and os.path.exists(png):
            im = Image.open(png).convert("RGBA")
            return im if side == size else im.resize((size, size), Image.LANCZOS)
    return svg("%s/scalable/%s.svg" % (TANGO, name), size)


def svg(path, size):
    key = (path, size)
    if key not in _svg_cache:
        if not os.path.exists(path):
            raise SkinError("artwork missing: " + path)
        data = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), path],
                              check=True, capture_output=True).stdout
        _svg_cache[key] = Image.open(io.BytesIO(data)).convert("RGBA")
    return _svg_cache[key].copy()


def emoji(code, size):
    path = "%s/%s.png" % (EMOJI, code)
    if not os.path.exists(path):
        raise SkinError("emoji missing: " + path)
    im = Image.open(path).convert("RGBA")
    return im.resize((size, size), Image.LANCZOS) if im.size != (size, size) else im


def xcursor(name, size):
    """One image of an X cursor file: (RGBA image, hot x, hot y)."""
    path = os.path.join(ADWAITA_CURSORS, name)
    with open(path, "rb") as f:
        data = f.read()
    magic, _, _, ntoc = struct.unpack("<4sIII", data[:16])
    if magic != b"Xcur":
        raise SkinError("not an X cursor: " + path)
    for i in range(ntoc):
        kind, subtype, pos = struct.unpack("<III", data[16 + 12 * i:28 + 12 * i])
        if kind == 0xFFFD0002 and subtype == size:
            _, _, _, _, w, h, hx, hy, _ = struct.unpack("<9I", data[pos:pos + 36])
            argb = data[pos + 36:pos + 36 + 4 * w * h]
            im = Image.frombytes("RGBA", (w, h), argb, "raw", "BGRA")
            return im, hx, hy
    raise SkinError("no %d px image in %s" % (size, path))


# ---- shapes ----------------------------------------------------------------

def canvas(w, h, colour=(0, 0, 0, 0)):
    return Image.new("RGBA", (w, h), colour)


def vgradient(w, h, top, bottom):
    im = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(im)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w - 1, y)], fill=mix(top, bottom, t) + (255,))
    return im


def rounded_mask(w, h, radius):
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=255)
    return mask


def glass_box(w, h, top, bottom, border, radius=3, shine=True):
    """A rounded box with a vertical gradient, a one-pixel border and a light
    upper half, on a transparent background."""
    im = vgradient(w, h, top, bottom)
    if shine and h > 6:
        # Laid over the gradient: drawn into it, the half would take the
        # shine's own alpha and turn see-through.
        light = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        ImageDraw.Draw(light).rectangle([1, 1, w - 2, h // 2 - 1], fill=(255, 255, 255, 70))
        im = Image.alpha_composite(im, light)
    out = canvas(w, h)
    out.paste(im, (0, 0), rounded_mask(w, h, radius))
    ImageDraw.Draw(out).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius,
                                          outline=border + (255,))
    return out


def centred(base, img, dx=0, dy=0):
    x = (base.width - img.width) // 2 + dx
    y = (base.height - img.height) // 2 + dy
    base.alpha_composite(img, (max(0, x), max(0, y)))
    return base


def fit_icon(img, w, h):
    """An icon placed in the middle of a w x h transparent canvas, scaled
    down to fit when it is larger."""
    side = min(w, h)
    if img.width > side or img.height > side:
        img = img.resize((side, side), Image.LANCZOS)
    return centred(canvas(w, h), img)


def grayed(img, fade=0.5):
    """The picture in grey, its alpha faded (disabled looks)."""
    rgb = img.convert("RGB").convert("L").convert("RGB")
    rgb = Image.blend(rgb, Image.new("RGB", img.size, (200, 200, 200)), 0.35)
    out = rgb.convert("RGBA")
    alpha = img.getchannel("A").point(lambda a: int(a * fade))
    out.putalpha(alpha)
    return out


def text(draw, xy, s, size, fill, cjk=True, anchor="mm"):
    draw.text(xy, s, font=font(size, cjk), fill=fill, anchor=anchor)


def flatten(img, background):
    """RGBA over an opaque background colour -> RGB."""
    base = Image.new("RGBA", img.size, background + (255,))
    base.alpha_composite(img)
    return base.convert("RGB")


# ---- writers -------------------------------------------------------------

def ensure_dir(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def save_png(img, path):
    ensure_dir(path)
    img.save(path, "PNG", optimize=False)


def save_bmp(img, path, background=WHITE):
    """24-bit BMP (BITMAPINFOHEADER); transparent parts become the background."""
    ensure_dir(path)
    rgb = flatten(img, background) if img.mode == "RGBA" else img.convert("RGB")
    rgb.save(path, "BMP")


def save_jpg(img, path, background=WHITE):
    ensure_dir(path)
    rgb = flatten(img, background) if img.mode == "RGBA" else img.convert("RGB")
    rgb.save(path, "JPEG", quality=92, optimize=False, progressive=False)


def _dib_entry(img):
    """32-bit bottom-up DIB with its 1-bit AND mask, as stored in ICO/CUR."""
    w, h = img.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    px = img.convert("RGBA").tobytes("raw", "BGRA")
    for y in range(h - 1, -1, -1):
        rows.append(px[y * w * 4:(y + 1) * w * 4])
    mask_stride = ((w + 31) // 32) * 4
    alpha = img.getchannel("A").tobytes()
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_stride)
        line = alpha[y * w:(y + 1) * w]
        for x in range(w):
            if line[x] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + b"".join(rows) + bytes(mask)


def save_ico(images, path, cursor_hotspot=None):
    """ICO (or CUR when a hot spot is given) holding each RGBA image as a
    32-bit DIB entry; sizes may be non-square (up to 256)."""
    ensure_dir(path)
    kind = 2 if cursor_hotspot is not None else 1
    entries = [_dib_entry(im) for im in images]
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for im, data in zip(images, entries):
        w, h = im.size
        if kind == 1:
            planes, bits = 1, 32
        else:
            planes, bits = cursor_hotspot
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, planes, bits, len(data), offset)
        offset += len(data)
    for data in entries:
        out += data
    with open(path, "wb") as f:
        f.write(bytes(out))


def _gif_blocks(single):
    """Image descriptor + LZW data of a one-frame GIF written by Pillow,
    and the global colour table size flag bits."""
    if single[:6] not in (b"GIF87a", b"GIF89a"):
        raise SkinError("bad GIF from the encoder")
    packed = single[10]
    pos = 13 + (3 * (2 << (packed & 7)) if packed & 0x80 else 0)
    while pos < len(single):
        tag = single[pos]
        if tag == 0x21:
            pos += 2
            while single[pos]:
                pos += single[pos] + 1
            pos += 1
        elif tag == 0x2C:
            start = pos
            flags = single[pos + 9]
            pos += 10
            if flags & 0x80:
                pos += 3 * (2 << (flags & 7))
            pos += 1
            while single[pos]:
                pos += single[pos] + 1
            pos += 1
            return single[start:pos]
        else:
            break
    raise SkinError("no image block in the encoder's GIF")


def save_gif(frames, delays, path):
    """Animated GIF89a, looping, every frame full size and opaque, one shared
    palette, disposal 1 (leave in place) and the given delays in 1/100 s."""
    ensure_dir(path)
    if len(frames) != len(delays) or not frames:
        raise SkinError("frames and delays differ: " + path)
    w, h = frames[0].size
    rgb = [flatten(f, WHITE) if f.mode == "RGBA" else f.convert("RGB") for f in frames]
    strip = Image.new("RGB", (w, h * len(rgb)))
    for i, f in enumerate(rgb):
        strip.paste(f, (0, i * h))
    pal_img = strip.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = pal_img.getpalette()[:768]
    palette += [0] * (768 - len(palette))
    # Median cut may average pure white away; the entry nearest white becomes
    # exact white so backgrounds stay white.
    nearest = min(range(256), key=lambda i: sum(255 - v for v in palette[3 * i:3 * i + 3]))
    palette[3 * nearest:3 * nearest + 3] = [255, 255, 255]
    pal_img.putpalette(palette)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    out += bytes(palette)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f, delay in zip(rgb, delays):
        q = f.quantize(palette=pal_img, dither=Image.Dither.NONE)
        # The quantizer's colour cache may send white to a near-white entry.
        q.paste(nearest, mask=f.convert("L").point(lambda v: 255 if v == 255 else 0))
        buf = io.BytesIO()
        q.save(buf, "GIF", optimize=False)
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 1 << 2, delay, 0, 0)
        out += _gif_blocks(buf.getvalue())
    out += b"\x3B"
    with open(path, "wb") as fp:
        fp.write(bytes(out))
