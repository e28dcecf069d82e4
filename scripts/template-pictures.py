#!/usr/bin/env python3
"""Draws the pictures of the web album template packages in data/templates.

The packages ship the results; run this only to change them:
    python3 scripts/template-pictures.py
Needs Pillow (Debian: python3-pil). Shapes are drawn four times larger and
scaled down, so the small pictures get smooth edges.
"""
import os
from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "templates")
SS = 4  # supersampling

# Per package: accent, the colour of a disabled button, the icon ink, the
# colour behind the icons (GIF edges are blended into it) and the logo's sky.
PACKAGES = {
    "Lagoon": dict(accent=(18, 122, 138), off=(198, 210, 217), ink=(255, 255, 255),
                   matte=(255, 255, 255), sky=((126, 200, 214), (18, 122, 138)), hill=(12, 84, 96)),
    "Nocturne": dict(accent=(240, 180, 41), off=(58, 62, 72), ink=(20, 22, 28),
                     matte=(26, 29, 36), sky=((44, 52, 84), (12, 13, 20)), hill=(240, 180, 41)),
}


def canvas(size):
    return Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))


def finish(img, size):
    return img.resize((size, size), Image.LANCZOS)


def save_gif(img, path, matte):
    """GIF knows one transparent colour: blend half-covered edge pixels into
    the matte, leave the rest transparent."""
    rgba = img.convert("RGBA")
    back = Image.new("RGBA", rgba.size, matte + (255,))
    flat = Image.alpha_composite(back, rgba).convert("RGB")
    pal = flat.convert("P", palette=Image.ADAPTIVE, colors=255)
    mask = rgba.getchannel("A").point(lambda a: 255 if a < 64 else 0)
    pal.paste(255, mask=mask)
    pal.save(path, transparency=255, optimize=True)


def circle_button(fill, ink, arrow):
    size = 80
    img = canvas(size)
    d = ImageDraw.Draw(img)
    s = size * SS
    d.ellipse((2 * SS, 2 * SS, s - 2 * SS, s - 2 * SS), fill=fill + (255,))
    c = s / 2
    w = s * 0.16
    if arrow == "next":
        pts = [(c - w, c - 2 * w), (c + 1.4 * w, c), (c - w, c + 2 * w)]
    else:
        pts = [(c + w, c - 2 * w), (c - 1.4 * w, c), (c + w, c + 2 * w)]
    d.line(pts, fill=ink + (255,), width=int(s * 0.09), joint="curve")
    for x, y in (pts[0], pts[2]):
        r = s * 0.045
        d.ellipse((x - r, y - r, x + r, y + r), fill=ink + (255,))
    return finish(img, size)


def globe(fill, ink):
    size = 48
    img = canvas(size)
    d = ImageDraw.Draw(img)
    s = size * SS
    m = 3 * SS
    d.ellipse((m, m, s - m, s - m), fill=fill + (255,))
    lw = int(2.2 * SS)
    d.ellipse((m, m, s - m, s - m), outline=ink + (255,), width=lw)
    d.ellipse((s * 0.32, m, s * 0.68, s - m), outline=ink + (255,), width=lw)
    d.line((m, s / 2, s - m, s / 2), fill=ink + (255,), width=lw)
    d.line((s / 2, m, s / 2, s - m), fill=ink + (255,), width=lw)
    for y in (0.3, 0.7):
        inset = s * 0.09
        d.line((m + inset, s * y, s - m - inset, s * y), fill=ink + (255,), width=lw)
    return finish(img, size)


def keyboard(fill, ink):
    """The arrow keys: the hint that the album is navigated by keyboard."""
    size = 48
    img = canvas(size)
    d = ImageDraw.Draw(img)
    s = size * SS
    k = s * 0.28
    g = s * 0.05
    r = int(s * 0.05)
    top = s * 0.14
    left = (s - 3 * k - 2 * g) / 2
    boxes = [(left + k + g, top)] + [(left + i * (k + g), top + k + g) for i in range(3)]
    for x, y in boxes:
        d.rounded_rectangle((x, y, x + k, y + k), radius=r, fill=fill + (255,))
    # little arrow heads on the left and right keys
    for i, sign in ((0, -1), (2, 1)):
        x, y = boxes[1 + i]
        cx, cy = x + k / 2, y + k / 2
        a = k * 0.2
        d.polygon([(cx + sign * a, cy), (cx - sign * a, cy - a), (cx - sign * a, cy + a)], fill=ink + (255,))
    return finish(img, size)


def logo(sky, hill):
    size = 96
    img = Image.new("RGB", (size * SS, size * SS))
    d = ImageDraw.Draw(img)
    s = size * SS
    for y in range(s):
        t = y / s
        d.line((0, y, s, y), fill=tuple(round(a + (b - a) * t) for a, b in zip(*sky)))
    d.ellipse((s * 0.58, s * 0.16, s * 0.80, s * 0.38), fill=(255, 236, 170))
    d.polygon([(0, s * 0.78), (s * 0.3, s * 0.42), (s * 0.52, s * 0.66), (s * 0.7, s * 0.5), (s, s * 0.8), (s, s), (0, s)],
              fill=hill)
    d.rectangle((0, s * 0.84, s, s), fill=tuple(max(0, c - 30) for c in hill))
    return img.resize((size, size), Image.LANCZOS)


def main():
    for name, p in PACKAGES.items():
        folder = os.path.join(ROOT, name)
        os.makedirs(folder, exist_ok=True)
        save_gif(circle_button(p["accent"], p["ink"], "next"), os.path.join(folder, "next.gif"), p["matte"])
        save_gif(circle_button(p["accent"], p["ink"], "prev"), os.path.join(folder, "prev.gif"), p["matte"])
        save_gif(circle_button(p["off"], p["matte"], "next"), os.path.join(folder, "next_gray.gif"), p["matte"])
        save_gif(circle_button(p["off"], p["matte"], "prev"), os.path.join(folder, "prev_gray.gif"), p["matte"])
        save_gif(globe(p["accent"], p["ink"]), os.path.join(folder, "wwurl.gif"), p["matte"])
        save_gif(keyboard(p["accent"], p["ink"]), os.path.join(folder, "help1.gif"), p["matte"])
        logo(p["sky"], p["hill"]).save(os.path.join(folder, "vrlogo_album.jpg"), quality=88, optimize=True)
        Image.new("RGBA", (1, 1), (0, 0, 0, 0)).save(os.path.join(folder, "1pixel.png"), optimize=True)


if __name__ == "__main__":
    main()
