# The pictures of the blue skin and of the resource script, one function per
# recipe kind named in manifest.tsv ("recipe" column: the kind, then its
# arguments). Each function gets the target width and height and returns an
# RGBA image, or a list of (image, delay) frames for an animated GIF, or a list
# of images for an icon file, or text for an HTML page.
import colorsys

from PIL import Image, ImageDraw

from skinlib import (DEEP, MAGENTA, SKIN, SKIN_DARK, TEXT_DARK, WHITE, SkinError,
                     canvas, centred, darken, emoji, fit_icon, glass_box, grayed,
                     lighten, mix, rounded_mask, tango, text, vgradient, xcursor)

RECIPES = {}


def recipe(name):
    def register(fn):
        RECIPES[name] = fn
        return fn
    return register


# ---- caption buttons (22 x 20, drawn over the skin colour) -----------------

def _caption_glyph(d, kind, colour, w, h, inner):
    cx, cy = w // 2, h // 2
    if kind == "close":
        for o in (0, 1):
            d.line([(cx - 4 + o, cy - 4), (cx + 3 + o, cy + 3)], fill=colour)
            d.line([(cx + 3 + o, cy - 4), (cx - 4 + o, cy + 3)], fill=colour)
    elif kind == "max":
        d.rectangle([cx - 5, cy - 4, cx + 4, cy + 4], outline=colour)
        d.line([(cx - 5, cy - 3), (cx + 4, cy - 3)], fill=colour)
    elif kind == "restore":
        d.rectangle([cx - 2, cy - 6, cx + 5, cy + 1], outline=colour)
        d.line([(cx - 2, cy - 5), (cx + 5, cy - 5)], fill=colour)
        d.rectangle([cx - 6, cy - 2, cx + 1, cy + 5], fill=inner, outline=colour)
        d.line([(cx - 6, cy - 1), (cx + 1, cy - 1)], fill=colour)
    elif kind == "mini":
        d.rectangle([cx - 5, cy + 2, cx + 4, cy + 3], fill=colour)
    else:
        raise SkinError("unknown caption glyph " + kind)


@recipe("caption")
def caption(w, h, kind, state):
    im = canvas(w, h)
    if state != "normal":
        if kind == "close":
            top, bottom = ((232, 96, 80), (196, 43, 28)) if state == "hover" else ((170, 35, 20), (140, 24, 12))
        else:
            top, bottom = (lighten(SKIN, 0.55), lighten(SKIN, 0.25)) if state == "hover" else \
                (darken(SKIN, 0.15), darken(SKIN, 0.30))
        im = glass_box(w, h, top, bottom, darken(SKIN, 0.35), radius=3, shine=state == "hover")
    d = ImageDraw.Draw(im)
    # The restore glyph's front window hides the back one: its inside keeps
    # the box colour (transparent on the normal face).
    inner = im.getpixel((w // 2 - 3, h // 2 + 2))
    _caption_glyph(d, kind, (255, 255, 255, 255), w, h, inner)
    return im


# ---- icons from the Tango theme ---------------------------------------------

def _icon_at(name, w, h):
    side = min(w, h)
    return fit_icon(tango(name, side), w, h)


@recipe("icon")
def icon(w, h, name, *flags):
    """A Tango icon in a w x h frame; for .ico files a list of entries."""
    im = _icon_at(name, w, h)
    if "gray" in flags:
        im = grayed(im)
    if "banned" in flags:
        d = ImageDraw.Draw(im)
        d.ellipse([w * 0.45, h * 0.45, w - 1, h - 1], fill=(204, 0, 0, 255))
        d.line([(w * 0.55, h * 0.72), (w * 0.90, h * 0.72)], fill=WHITE, width=2)
    if "motion" in flags:  # window shake: short strokes on both sides
        d = ImageDraw.Draw(im)
        for y in (h // 3, h // 2, 2 * h // 3):
            d.line([(0, y), (1, y)], fill=DEEP + (255,))
            d.line([(w - 2, y), (w - 1, y)], fill=DEEP + (255,))
    return im


@recipe("icofile")
def icofile(w, h, name):
    """Icon file entries: the listed size first, then 16 x 16 and 32 x 32."""
    sizes = [(w, h)] + [s for s in ((16, 16), (32, 32)) if s != (w, h)]
    return [_icon_at(name, sw, sh) for sw, sh in sizes]


# ---- push buttons ------------------------------------------------------------

_BUTTON_LOOKS = {
    "normal": ((250, 252, 255), (214, 230, 244), (123, 165, 200)),
    "hover": ((255, 255, 255), (196, 226, 250), (68, 140, 196)),
    "down": ((180, 208, 232), (214, 232, 248), (46, 104, 150)),
    "disabled": ((240, 240, 240), (222, 222, 222), (170, 170, 170)),
}


def _button_label(im, label, ink, state):
    """A caption centred on a push button (one pixel lower while pressed)."""
    if label:
        w, h = im.size
        down = 1 if state == "down" else 0
        text(ImageDraw.Draw(im), (w / 2, h / 2 + down), label, 12, ink + (255,))
    return im


@recipe("button")
def button(w, h, state, label=None):
    """A light push button; with a label, the caption is part of the picture."""
    top, bottom, border = _BUTTON_LOOKS[state]
    im = glass_box(w, h, top, bottom, border, radius=3, shine=state != "down")
    return _button_label(im, label, (28, 81, 168), state)


@recipe("strongbutton")
def strongbutton(w, h, state, label=None):
    """The chat window's send button: the skin colour itself, captioned in the
    dark colour the skin gives element captions on a skin colour this light
    (0x7B1C00): white would vanish in the light upper half."""
    looks = {
        "normal": (lighten(SKIN, 0.35), SKIN, SKIN_DARK),
        "hover": (lighten(SKIN, 0.55), lighten(SKIN, 0.15), SKIN_DARK),
        "down": (darken(SKIN, 0.25), darken(SKIN, 0.05), darken(SKIN, 0.45)),
    }
    top, bottom, border = looks[state]
    im = glass_box(w, h, top, bottom, border, radius=3, shine=state != "down")
    return _button_label(im, label, DEEP, state)


@recipe("settab")
def settab(w, h, state):
    """Heading of the settings column: a band with a gear and its title."""
    top, bottom, border = {
        "normal": (lighten(SKIN, 0.80), lighten(SKIN, 0.50), lighten(SKIN, 0.10)),
        "hover": (lighten(SKIN, 0.90), lighten(SKIN, 0.60), SKIN),
        "down": (lighten(SKIN, 0.40), lighten(SKIN, 0.70), SKIN_DARK),
    }[state]
    im = glass_box(w, h, top, bottom, border, radius=3)
    im.alpha_composite(tango("categories/preferences-system", 16), (8, (h - 16) // 2))
    text(ImageDraw.Draw(im), (30, h // 2), "基本设置", 13, TEXT_DARK, anchor="lm")
    return im


# ---- check box images (13 x 13) ---------------------------------------------

@recipe("check")
def check(w, h, checked, state):
    border = {"normal": (123, 150, 180), "hover": (58, 128, 188), "down": (30, 90, 150)}[state]
    top, bottom = {"normal": (255, 255, 255), "hover": (240, 248, 255), "down": (200, 222, 244)}[state], \
        {"normal": (226, 234, 242), "hover": (206, 228, 248), "down": (232, 242, 252)}[state]
    im = vgradient(w, h, top, bottom)
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w - 1, h - 1], outline=border + (255,))
    if checked == "1":
        mark = (20, 110, 40, 255)
        d.line([(3, 6), (5, 9), (9, 3)], fill=mark, width=2)
    return im


# ---- small glyphs -------------------------------------------------------------

def _triangle(d, cx, cy, size, direction, fill):
    s = size
    if direction == "left":
        pts = [(cx + s // 2, cy - s), (cx + s // 2, cy + s), (cx - s // 2, cy)]
    elif direction == "right":
        pts = [(cx - s // 2, cy - s), (cx - s // 2, cy + s), (cx + s // 2, cy)]
    elif direction == "down":
        pts = [(cx - s, cy - s // 2), (cx + s, cy - s // 2), (cx, cy + s // 2)]
    else:
        pts = [(cx - s, cy + s // 2), (cx + s, cy + s // 2), (cx, cy - s // 2)]
    d.polygon(pts, fill=fill)


@recipe("pagebtn")
def pagebtn(w, h, kind, *flags):
    disabled = "disabled" in flags
    face = (230, 230, 230) if disabled else lighten(SKIN, 0.75)
    border = (175, 175, 175) if disabled else SKIN
    ink = (160, 160, 160, 255) if disabled else SKIN_DARK + (255,)
    im = glass_box(w, h, WHITE, face, border, radius=2, shine=False)
    d = ImageDraw.Draw(im)
    cx, cy = w // 2, h // 2
    # A solid arrow 4 wide and 7 tall; first and last add a bar.
    if kind in ("first", "prev"):
        x = cx - 1 if kind == "prev" else cx
        d.polygon([(x + 2, cy - 3), (x + 2, cy + 3), (x - 1, cy)], fill=ink)
        if kind == "first":
            d.line([(x - 3, cy - 3), (x - 3, cy + 3)], fill=ink)
    else:
        x = cx + 1 if kind == "next" else cx
        d.polygon([(x - 2, cy - 3), (x - 2, cy + 3), (x + 1, cy)], fill=ink)
        if kind == "last":
            d.line([(x + 3, cy - 3), (x + 3, cy + 3)], fill=ink)
    return im


@recipe("dropdown")
def dropdown(w, h):
    """The status button's mark: a small person with an arrow, in the caption's
    ink. The button shows it in every state, so it names none (a coloured
    presence dot here would say "online" while busy or offline); the caption
    beside it names the state."""
    im = canvas(w, h)
    d = ImageDraw.Draw(im)
    ink = DEEP + (255,)
    d.ellipse([1, 1, 5, 5], fill=ink)
    d.pieslice([0, 6, 6, 14], 180, 360, fill=ink)
    _triangle(d, w - 3, h - 3, 2, "down", ink)
    return im


@recipe("sidebtn")
def sidebtn(w, h, direction, state):
    """The chat window's side-panel switch: a slim tab with an arrow."""
    top, bottom, border = {
        "normal": (lighten(SKIN, 0.75), lighten(SKIN, 0.45), SKIN),
        "hover": (lighten(SKIN, 0.90), lighten(SKIN, 0.60), SKIN_DARK),
    }[state]
    im = glass_box(w, h, top, bottom, border, radius=2, shine=False)
    d = ImageDraw.Draw(im)
    ink = SKIN_DARK + (255,)
    for dy in (-6, 0, 6):
        _triangle(d, w // 2, h // 2 + dy, 2, direction, ink)
    return im


@recipe("closex")
def closex(w, h):
    im = canvas(w, h)
    d = ImageDraw.Draw(im)
    ink = (90, 90, 90, 255)
    d.line([(2, 2), (w - 3, h - 3)], fill=ink, width=2)
    d.line([(w - 3, 2), (2, h - 3)], fill=ink, width=2)
    return im


@recipe("tick")
def tick(w, h):
    """The receipt mark: a small green tick on white."""
    im = canvas(w, h, WHITE + (255,))
    d = ImageDraw.Draw(im)
    d.ellipse([1, 1, w - 2, h - 2], fill=(226, 244, 228, 255), outline=(68, 160, 84, 255))
    d.line([(w * 0.27, h * 0.52), (w * 0.44, h * 0.70), (w * 0.74, h * 0.32)],
           fill=(28, 130, 48, 255), width=2)
    return im


@recipe("pager")
def pager(w, h, state):
    looks = {
        "normal": ((255, 255, 255), lighten(SKIN, 0.70), lighten(SKIN, 0.20)),
        "hover": ((255, 255, 255), lighten(SKIN, 0.50), SKIN),
        "down": (lighten(SKIN, 0.40), lighten(SKIN, 0.75), SKIN_DARK),
        "disabled": ((242, 242, 242), (224, 224, 224), (180, 180, 180)),
    }
    top, bottom, border = looks[state]
    return glass_box(w, h, top, bottom, border, radius=3)


# ---- frames, lines and backgrounds -----------------------------------------

@recipe("searchframe")
def searchframe(w, h, part):
    """Pieces of the search pop-up's one-pixel frame in the dark skin colour;
    corners a shade lighter so the outline looks rounded."""
    colour = SKIN_DARK if part in ("topMid", "bottomMid", "centerLeft", "centerRight") \
        else mix(SKIN_DARK, WHITE, 0.45)
    return canvas(w, h, colour + (255,))


@recipe("hline")
def hline(w, h, variant):
    """Date separator line in the chat views: fades out at both ends."""
    im = canvas(w, h, WHITE + (255,))
    d = ImageDraw.Draw(im)
    base = SKIN if variant == "1" else (53, 105, 187)
    for x in range(w):
        edge = min(x, w - 1 - x) / (w * 0.25)
        t = min(1.0, edge)
        d.point((x, h // 2), fill=mix(WHITE, base, t) + (255,))
        if h > 2:
            d.point((x, h // 2 + 1), fill=mix(WHITE, lighten(base, 0.6), t) + (255,))
    return im


@recipe("bkframe")
def bkframe(w, h):
    """Frame around an avatar: a soft white card with a thin blue outline and
    a transparent window in the middle."""
    im = canvas(w, h)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=4, fill=(255, 255, 255, 235),
                        outline=lighten(SKIN, 0.2) + (255,))
    d.rectangle([4, 4, w - 5, h - 5], outline=lighten(SKIN, 0.5) + (255,))
    d.rectangle([5, 5, w - 6, h - 6], fill=(0, 0, 0, 0))
    return im


@recipe("cellframe")
def cellframe(w, h, state):
    """Avatar cell frame of the picture grid; magenta is see-through."""
    im = canvas(w, h, MAGENTA + (255,))
    d = ImageDraw.Draw(im)
    if state == "hover":
        d.rounded_rectangle([0, 0, w - 1, h - 1], radius=2, outline=SKIN_DARK + (255,))
        d.rectangle([1, 1, w - 2, h - 2], outline=SKIN + (255,))
        d.rectangle([2, 2, w - 3, h - 3], outline=lighten(SKIN, 0.5) + (255,))
        for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
            d.point((x, y), fill=MAGENTA + (255,))
    else:
        d.rectangle([1, 1, w - 2, h - 2], outline=(200, 210, 222, 255))
        d.rectangle([2, 2, w - 3, h - 3], outline=WHITE + (255,))
    return im


@recipe("tabbmp")
def tabbmp(w, h, state):
    """Item bitmaps of the chat window's side tabs."""
    looks = {"normal": (lighten(SKIN, 0.85), lighten(SKIN, 0.60)),
             "hover": (lighten(SKIN, 0.95), lighten(SKIN, 0.70)),
             "down": (WHITE, lighten(SKIN, 0.85))}
    top, bottom = looks[state]
    im = vgradient(w, h, top, bottom)
    ImageDraw.Draw(im).line([(w - 1, 0), (w - 1, h - 1)], fill=lighten(SKIN, 0.3) + (255,))
    return im


@recipe("white")
def white(w, h):
    return canvas(w, h, WHITE + (255,))


@recipe("line")
def line(w, h):
    """A dotted heading rule in the skin colour."""
    im = canvas(w, h)
    d = ImageDraw.Draw(im)
    for x in range(0, w, 2):
        d.point((x, 0), fill=SKIN + (255,))
    if h > 1:
        d.line([(0, 1), (w - 1, 1)], fill=lighten(SKIN, 0.7) + (255,))
    return im


@recipe("editframe")
def editframe(w, h):
    im = canvas(w, h, WHITE + (255,))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w - 1, h - 1], outline=lighten(SKIN, 0.3) + (255,))
    d.line([(1, 1), (w - 2, 1)], fill=(226, 232, 240, 255))
    return im


@recipe("settingspage")
def settingspage(w, h, title, icon_name):
    """Background of a settings page: a titled group box on white."""
    im = canvas(w, h, WHITE + (255,))
    d = ImageDraw.Draw(im)
    d.rounded_rectangle([0, 8, w - 1, h - 1], radius=4, outline=lighten(SKIN, 0.45) + (255,))
    band = vgradient(w - 2, 20, lighten(SKIN, 0.88), lighten(SKIN, 0.70))
    im.paste(band, (1, 9))
    im.alpha_composite(tango(icon_name, 16), (8, 11))
    text(d, (30, 19), title, 12, TEXT_DARK, anchor="lm")
    return im


# ---- screen-capture tool bar (BMP faces, magenta is see-through) -------------

_CAPTURE_LOOKS = {
    "normal": ((252, 252, 252), (228, 234, 240), (160, 172, 186)),
    "hover": ((255, 255, 255), (204, 228, 248), (68, 140, 196)),
    "click": ((168, 200, 228), (206, 226, 246), (40, 96, 146)),
}


def _capture_face(w, h, state):
    top, bottom, border = _CAPTURE_LOOKS[state]
    im = canvas(w, h, MAGENTA + (255,))
    im.alpha_composite(glass_box(w, h, top, bottom, border, radius=3, shine=False))
    # The light upper half, blended into the face (drawn into the box itself
    # it would make that half see-through, and the magenta behind it would
    # show as pink).
    shine = canvas(w, h)
    ImageDraw.Draw(shine).rectangle([1, 1, w - 2, h // 2 - 1], fill=(255, 255, 255, 70))
    im.alpha_composite(shine)
    # Keep the rounded corners exactly magenta (no blended fringe).
    px = im.load()
    for x, y in ((0, 0), (1, 0), (0, 1), (w - 1, 0), (w - 2, 0), (w - 1, 1),
                 (0, h - 1), (1, h - 1), (0, h - 2), (w - 1, h - 1), (w - 2, h - 1), (w - 1, h - 2)):
        px[x, y] = MAGENTA + (255,)
    return im


def _capture_glyph(d, glyph, w, h, ink):
    cx, cy = w // 2, h // 2
    if glyph == "rect":
        d.rectangle([cx - 6, cy - 4, cx + 6, cy + 4], outline=ink, width=2)
    elif glyph == "ellipse":
        d.ellipse([cx - 7, cy - 5, cx + 7, cy + 5], outline=ink, width=2)
    elif glyph == "line":
        d.line([(cx - 7, cy + 5), (cx + 7, cy - 5)], fill=ink, width=2)
    elif glyph == "pen":
        d.line([(cx - 6, cy + 6), (cx + 5, cy - 5)], fill=ink, width=3)
        d.polygon([(cx - 8, cy + 8), (cx - 6, cy + 3), (cx - 3, cy + 6)], fill=ink)
    else:
        raise SkinError("unknown capture glyph " + glyph)


@recipe("capbtn")
def capbtn(w, h, glyph, state):
    im = _capture_face(w, h, state)
    d = ImageDraw.Draw(im)
    ink = (28, 60, 100, 255) if state != "click" else (10, 40, 80, 255)
    if glyph == "save":
        im.alpha_composite(tango("actions/document-save", 16), ((w - 16) // 2, (h - 16) // 2))
    elif glyph in ("done", "quit"):
        label = "完成" if glyph == "done" else "退出"
        mark = (30, 140, 50, 255) if glyph == "done" else (190, 40, 30, 255)
        if glyph == "done":
            d.line([(6, h // 2), (9, h // 2 + 3), (14, h // 2 - 3)], fill=mark, width=2)
        else:
            d.line([(6, h // 2 - 3), (12, h // 2 + 3)], fill=mark, width=2)
            d.line([(12, h // 2 - 3), (6, h // 2 + 3)], fill=mark, width=2)
        text(d, (31, h // 2), label, 12, ink, anchor="mm")
    else:
        _capture_glyph(d, glyph, w, h, ink)
    return im


@recipe("widthbtn")
def widthbtn(w, h, width, state):
    im = _capture_face(w, h, state)
    d = ImageDraw.Draw(im)
    r = int(width)
    d.ellipse([w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r], fill=(28, 60, 100, 255))
    return im


# Pen colours of the colour bar, in button order 1..16 (RGB).
CAPTURE_COLOURS = [
    (0, 0, 0), (128, 128, 128), (255, 255, 255), (192, 192, 192),
    (128, 0, 0), (255, 0, 0), (128, 128, 0), (255, 255, 0),
    (0, 128, 0), (0, 255, 0), (0, 0, 128), (0, 0, 255),
    (128, 0, 128), (255, 0, 255), (0, 128, 128), (0, 255, 255),
]


@recipe("colorbtn")
def colorbtn(w, h, index, state):
    colour = CAPTURE_COLOURS[int(index) - 1]
    if colour == MAGENTA:
        # The buttons' see-through colour: one step off, or the swatch of
        # the magenta pen would show the bar behind it.
        colour = (254, 0, 254)
    im = canvas(w, h, (120, 120, 120, 255))
    d = ImageDraw.Draw(im)
    if state == "hover":
        d.rectangle([0, 0, w - 1, h - 1], outline=WHITE + (255,))
        d.rectangle([1, 1, w - 2, h - 2], outline=(40, 40, 40, 255))
        d.rectangle([2, 2, w - 3, h - 3], fill=colour + (255,))
    else:
        d.rectangle([1, 1, w - 2, h - 2], fill=colour + (255,))
    return im


@recipe("capbar")
def capbar(w, h):
    im = vgradient(w, h, (250, 252, 254), (222, 232, 242))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w - 1, h - 1], outline=(120, 150, 180, 255))
    return im


# ---- logon pictures -------------------------------------------------------

def _logo(size):
    """The client's mark: a blue speech bubble with a white V."""
    scale = 4
    s = size * scale
    im = canvas(s, s)
    d = ImageDraw.Draw(im)
    body = [s * 0.06, s * 0.08, s * 0.94, s * 0.76]
    d.rounded_rectangle(body, radius=s * 0.2, fill=SKIN + (255,), outline=SKIN_DARK + (255,),
                        width=max(1, s // 32))
    d.polygon([(s * 0.26, s * 0.70), (s * 0.22, s * 0.95), (s * 0.48, s * 0.72)], fill=SKIN + (255,))
    d.line([(s * 0.24, s * 0.73), (s * 0.22, s * 0.95), (s * 0.47, s * 0.745)],
           fill=SKIN_DARK + (255,), width=max(1, s // 32))
    d.rounded_rectangle([s * 0.12, s * 0.13, s * 0.88, s * 0.38], radius=s * 0.14,
                        fill=(255, 255, 255, 60))
    v = [(s * 0.30, s * 0.24), (s * 0.50, s * 0.62), (s * 0.70, s * 0.24)]
    d.line(v, fill=WHITE + (255,), width=max(2, int(s * 0.1)), joint="curve")
    return im.resize((size, size), Image.LANCZOS)


@recipe("logo")
def logo(w, h):
    return centred(canvas(w, h), _logo(min(w, h)))


@recipe("banner")
def banner(w, h):
    """Logon banner: the mark and the product name on a light band."""
    im = canvas(w, h)
    band = vgradient(w, h, (255, 255, 255), lighten(SKIN, 0.72))
    im.paste(band, (0, 0), rounded_mask(w, h, 8))
    d = ImageDraw.Draw(im)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=8, outline=lighten(SKIN, 0.35) + (255,))
    mark = _logo(h - 12)
    im.alpha_composite(mark, (10, 6))
    text(d, (h + 6, h // 2 - 7), "Vantri", 24, SKIN_DARK, cjk=False, anchor="lm")
    text(d, (h + 8, h // 2 + 15), "即时通讯 · 邮件", 11, TEXT_DARK, anchor="lm")
    return im


# ---- faces and avatars ---------------------------------------------------

# Face number -> (first emoji, second emoji or None, motion). Motions: swap
# (alternate the two pictures), bounce, shake, zoom, spin, nudge-left,
# nudge-right, snore (a rising "z").
FACES = [
    ("1F642", "1F60A", "swap"), ("263A", "1F60A", "bounce"), ("1F601", "1F600", "swap"),
    ("1F620", "1F621", "swap"), ("1F644", None, "shake"), ("1F62E", "1F632", "swap"),
    ("1F612", "1F615", "swap"), ("1F60D", None, "zoom"), ("1F610", "1F636", "swap"),
    ("1F60E", None, "bounce"), ("1F622", "1F625", "swap"), ("1F633", "1F60A", "swap"),
    ("1F910", None, "shake"), ("1F634", None, "snore"), ("1F62D", None, "shake"),
    ("1F62C", "1F605", "swap"), ("1F61F", "1F614", "swap"), ("1F61E", "1F622", "swap"),
    ("1F613", "1F625", "swap"), ("1F614", "1F61E", "swap"), ("1F528", "1F635", "swap"),
    ("1F629", "1F62B", "swap"), ("1F624", None, "nudge-left"), ("1F624", None, "nudge-right"),
    ("1F618", "1F619", "swap"), ("1F60F", "1F606", "swap"), ("1F4AA", None, "bounce"),
    ("1F605", "1F613", "swap"), ("1F61F", "1F623", "swap"), ("1F608", "1F60F", "swap"),
    ("1F44B", None, "spin"), ("1F644", "1F612", "swap"), ("1F602", "1F606", "swap"),
    ("1F914", "2753", "swap"), ("1F635", None, "spin"), ("1F631", "1F621", "shake"),
]


def _on_white(img, w, h, dx=0, dy=0):
    base = canvas(w, h, WHITE + (255,))
    base.alpha_composite(img, ((w - img.width) // 2 + dx, (h - img.height) // 2 + dy))
    return base


@recipe("face")
def face(w, h, number):
    """An animated face on white: 2 to 4 frames with delays."""
    first, second, motion = FACES[int(number)]
    side = min(w, h) - 2
    a = emoji(first, side)
    if motion == "swap":
        b = emoji(second, side)
        return [(_on_white(a, w, h), 80), (_on_white(b, w, h), 40)]
    if motion == "bounce":
        return [(_on_white(a, w, h, 0, 1), 25), (_on_white(a, w, h, 0, -1), 25)]
    if motion == "shake":
        frames = [(_on_white(a, w, h, -1, 0), 10), (_on_white(a, w, h, 1, 0), 10),
                  (_on_white(a, w, h, -1, 0), 10), (_on_white(a, w, h, 0, 0), 60)]
        if second:
            frames[3] = (_on_white(emoji(second, side), w, h), 60)
        return frames
    if motion == "zoom":
        small = emoji(first, side - 4)
        return [(_on_white(a, w, h), 30), (_on_white(small, w, h), 30)]
    if motion == "spin":
        frames = []
        for angle in (-15, 0, 15, 0):
            frames.append((_on_white(a.rotate(angle, resample=Image.BICUBIC), w, h), 15))
        return frames
    if motion in ("nudge-left", "nudge-right"):
        pic = a if motion == "nudge-right" else a.transpose(Image.FLIP_LEFT_RIGHT)
        step = -2 if motion == "nudge-left" else 2
        return [(_on_white(pic, w, h), 50), (_on_white(pic, w, h, step, 0), 20),
                (_on_white(pic, w, h), 30)]
    if motion == "snore":
        frames = []
        small = emoji(first, side - 4)
        for i, delay in enumerate((40, 40, 40)):
            im = _on_white(small, w, h, -1, 2)
            text(ImageDraw.Draw(im), (w - 5, 8 - 2 * i), "z", 8 + i, SKIN_DARK, cjk=False)
            frames.append((im, delay))
        return frames
    raise SkinError("unknown face motion " + motion)


# Built-in avatar pictures 1..30: an emoji on a pastel background.
AVATARS = [
    "1F431", "1F436", "1F43C", "1F98A", "1F430", "1F42F", "1F981", "1F428", "1F438", "1F435",
    "1F437", "1F42E", "1F43B", "1F439", "1F42D", "1F427", "1F424", "1F419", "1F422", "1F433",
    "1F42C", "1F41D", "1F41E", "1F98B", "1F33B", "1F337", "1F680", "2B50", "1F308", "1F3B5",
]


def _silhouette(w, h, colour, background):
    im = vgradient(w, h, lighten(background, 0.35), background)
    d = ImageDraw.Draw(im)
    d.ellipse([w * 0.32, h * 0.16, w * 0.68, h * 0.54], fill=colour + (255,))
    d.ellipse([w * 0.14, h * 0.58, w * 0.86, h * 1.30], fill=colour + (255,))
    return im


@recipe("avatar")
def avatar(w, h, which):
    if which == "default":
        return _silhouette(w, h, (150, 160, 172), (222, 228, 236))
    if which == "online":
        return _silhouette(w, h, SKIN, lighten(SKIN, 0.65))
    index = int(which) - 1
    hue = (index * 47) % 360
    background = _pastel(hue)
    im = vgradient(w, h, lighten(background, 0.45), background)
    pic = emoji(AVATARS[index], int(min(w, h) * 0.72))
    im.alpha_composite(pic, ((w - pic.width) // 2, (h - pic.height) // 2 + 2))
    return im


def _pastel(hue):
    r, g, b = colorsys.hls_to_rgb(hue / 360.0, 0.80, 0.55)
    return (int(r * 255), int(g * 255), int(b * 255))


# ---- video dialog pictures --------------------------------------------------

@recipe("videopane")
def videopane(w, h):
    im = vgradient(w, h, (40, 52, 66), (18, 24, 32))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w - 1, h - 1], outline=(90, 110, 130, 255))
    cam = grayed(tango("devices/camera-video", 32 if min(w, h) < 200 else 48), 0.7)
    return centred(im, cam)


# ---- the page the HTML views load before writing their text ----------------

@recipe("html")
def html(w, h):
    return ("<!DOCTYPE html>\r\n<html><head><meta http-equiv=\"Content-Type\" "
            "content=\"text/html; charset=gb2312\"><title></title>\r\n"
            "<style>body{margin:4px;font:12px SimSun,sans-serif;color:#074977;background:#fff}"
            "a{color:#0a246a}</style></head>\r\n<body></body></html>\r\n")


# ---- resource script pictures ---------------------------------------------

def _tray(size, kind):
    mark = _logo(size)
    if kind in ("offline", "invisible"):
        mark = grayed(mark, 1.0 if kind == "offline" else 0.55)
    d = ImageDraw.Draw(mark)
    r = max(3, size // 3)
    box = [size - r - 1, size - r - 1, size - 1, size - 1]
    if kind == "busy":
        d.ellipse(box, fill=(210, 40, 30, 255), outline=WHITE + (255,))
        d.line([(box[0] + 2, (box[1] + box[3]) / 2), (box[2] - 2, (box[1] + box[3]) / 2)],
               fill=WHITE + (255,), width=max(1, size // 16))
    elif kind == "away":
        d.ellipse(box, fill=(240, 180, 20, 255), outline=WHITE + (255,))
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        d.line([(cx, box[1] + 2), (cx, cy), (box[2] - 2, cy)], fill=WHITE + (255,),
               width=max(1, size // 16))
    elif kind == "online":
        d.ellipse(box, fill=(52, 170, 72, 255), outline=WHITE + (255,))
    elif kind == "message":
        mark = canvas(size, size)
        d = ImageDraw.Draw(mark)
        m = max(1, size // 16)
        env = [m, size * 0.2, size - 1 - m, size * 0.8]
        d.rectangle(env, fill=(255, 236, 160, 255), outline=(160, 110, 20, 255), width=m)
        d.line([(env[0], env[1]), (size / 2, size * 0.55), (env[2], env[1])],
               fill=(160, 110, 20, 255), width=m)
    return mark


@recipe("trayicon")
def trayicon(w, h, kind):
    return [_tray(s, kind) for s in (16, 32, 48)]


@recipe("appicon")
def appicon(w, h):
    return [_logo(s) for s in (16, 24, 32, 48, 256)]


@recipe("cursor")
def cursor(w, h, name):
    im, hx, hy = xcursor(name, w)
    return {"images": [im], "hotspot": (hx, hy)}


@recipe("notifierskin")
def notifierskin(w, h):
    """The HTML notifier's window shape: a rounded card; magenta outside."""
    im = canvas(w, h, MAGENTA + (255,))
    card = vgradient(w, h, lighten(SKIN, 0.30), lighten(SKIN, 0.80))
    d = ImageDraw.Draw(card)
    d.rectangle([1, 23, w - 2, h - 2], fill=WHITE + (255,))
    text(d, (8, 12), "通知", 12, WHITE, anchor="lm")
    # The close mark under the window's close button (207, 2)-(227, 22).
    d.line([(213, 8), (221, 16)], fill=WHITE + (255,), width=2)
    d.line([(221, 8), (213, 16)], fill=WHITE + (255,), width=2)
    mask = rounded_mask(w, h, 6)
    im.paste(card, (0, 0), mask)
    ImageDraw.Draw(im).rounded_rectangle([0, 0, w - 1, h - 1], radius=6, outline=SKIN_DARK + (255,))
    # The rounded corners' outer pixels stay exactly magenta.
    px = im.load()
    for x in range(w):
        for y in range(h):
            if mask.getpixel((x, y)) < 128:
                px[x, y] = MAGENTA + (255,)
    return im


@recipe("friendrow")
def friendrow(w, h, part):
    """Row pieces of the friend lists: left caps carry a person mark."""
    selected = part.startswith("sel")
    top, bottom = (lighten(SKIN, 0.55), lighten(SKIN, 0.25)) if selected else (WHITE, (246, 248, 251))
    im = vgradient(w, h, top, bottom)
    d = ImageDraw.Draw(im)
    d.line([(0, h - 1), (w - 1, h - 1)], fill=(lighten(SKIN, 0.1) if selected else (232, 236, 240)) + (255,))
    if part.endswith("left"):
        colour = WHITE if selected else (120, 150, 180)
        d.ellipse([11, 3, 18, 10], fill=colour + (255,))
        d.pieslice([7, 11, 22, 25], 180, 360, fill=colour + (255,))
        if selected:
            d.line([(0, 0), (0, h - 1)], fill=SKIN + (255,))
    if part == "selright":
        d.line([(w - 1, 0), (w - 1, h - 1)], fill=SKIN + (255,))
    return im


@recipe("slider")
def slider(w, h, part):
    if part == "channel":
        im = vgradient(w, h, (170, 186, 204), (236, 242, 248))
        ImageDraw.Draw(im).rectangle([0, 0, w - 1, h - 1], outline=(120, 140, 165, 255))
        return im
    # Thumb strip: normal, hover and pressed frames side by side, 6 x 12 each.
    im = canvas(w, h)
    frame_w = w // 3
    for i, (top, bottom) in enumerate(((WHITE, lighten(SKIN, 0.4)),
                                       (WHITE, lighten(SKIN, 0.15)),
                                       (lighten(SKIN, 0.3), SKIN_DARK))):
        frame = glass_box(frame_w, h, top, bottom, SKIN_DARK, radius=1, shine=False)
        im.alpha_composite(frame, (i * frame_w, 0))
    return im


@recipe("waitgif")
def waitgif(w, h):
    """Logging-in animation: a run of dots with a bright one travelling."""
    frames = []
    count = 8
    for i in range(count):
        im = canvas(w, h, WHITE + (255,))
        d = ImageDraw.Draw(im)
        gap = w / count
        for k in range(count):
            cx = gap * k + gap / 2
            t = ((k - i) % count) / count
            colour = mix(SKIN_DARK, lighten(SKIN, 0.8), t)
            r = h * 0.32 if k == i else h * 0.22
            d.ellipse([cx - r, h / 2 - r, cx + r, h / 2 + r], fill=colour + (255,))
        frames.append((im, 10))
    return frames


# ---- contact trees ------------------------------------------------------------

TREE_BACK = (240, 246, 248)  # the trees' glyph mask colour


@recipe("treeglyph")
def treeglyph(w, h, kind):
    """Expand glyphs of the trees: a boxed plus or minus on the mask colour."""
    im = canvas(w, h, TREE_BACK + (255,))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w - 1, h - 1], fill=WHITE + (255,), outline=(120, 150, 180, 255))
    cy, cx = h // 2, w // 2
    d.line([(2, cy), (w - 3, cy)], fill=SKIN_DARK + (255,))
    if kind == "collapsed":
        d.line([(cx, 2), (cx, h - 3)], fill=SKIN_DARK + (255,))
    return im


def _person(size, colour):
    im = canvas(size, size, WHITE + (255,))
    d = ImageDraw.Draw(im)
    s = size / 27.0
    d.ellipse([9 * s, 3 * s, 18 * s, 12 * s], fill=colour + (255,))
    d.pieslice([3 * s, 13 * s, 24 * s, 37 * s], 180, 360, fill=colour + (255,))
    return im


@recipe("contactpic")
def contactpic(w, h, kind):
    """The contact trees' pictures of a person without a photo."""
    colour = {"online": (52, 140, 200), "offline": (160, 160, 160), "small": (150, 150, 150),
              "smallonline": (52, 140, 200), "smallbusy": (210, 40, 30), "smallaway": (240, 180, 20)}[kind]
    return _person(w, colour)


@recipe("statemark")
def statemark(w, h, kind):
    """Away and busy marks drawn over a photo's corner; white is transparent."""
    im = canvas(w, h, WHITE + (255,))
    d = ImageDraw.Draw(im)
    if kind == "busy":
        d.ellipse([0, 0, w - 1, h - 1], fill=(210, 40, 30, 255))
        d.line([(2, h // 2), (w - 3, h // 2)], fill=(250, 250, 250, 255), width=2)
    else:
        d.ellipse([0, 0, w - 1, h - 1], fill=(240, 180, 20, 255))
        d.line([(w // 2, 2), (w // 2, h // 2), (w - 3, h // 2)], fill=(250, 250, 250, 255))
    return im
