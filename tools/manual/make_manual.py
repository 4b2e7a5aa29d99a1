#!/usr/bin/env python3
"""Typesets the product's manual as a PDF from its source text and pictures of the editor.

    make_manual.py --source manual.md --screenshot build/tools/brolk-screenshot \
                   --fonts resources/fonts --work /tmp/manual --out "Vornalis Brolk Manual.pdf"

The source is a small Markdown: a front matter between "---" lines (title, maker, kind,
document, version, date, cover), "# " chapters (each on a new page), "## " sections,
paragraphs, "- " and "1. " lists, "> " notes, tables ("| a | b |" rows, the first the header,
with an optional "{widths: 2,3 | small}" line before them), "[[flow: a | b | ...]]" signal-flow
diagrams and pictures "![caption](subject arguments | options)". A picture's subject and
arguments are handed to the screenshot tool as they stand (for example
"editor --set page=sample --scale 1 --crop 300,695,900,303"); the options are width=<fraction
of the text width> and callouts=<n>@<x>,<y> ..., numbered markers at picture pixels.
Inline, **bold** and `code` are marked.

Text is set with Pango in the project's Montserrat and drawn with cairo; pictures are embedded as
JPEG. The same source, pictures and fonts give the same file: nothing of the machine (its
fonts, the clock) enters it.
"""

import argparse
import hashlib
import io
import os
import re
import shlex
import subprocess
import sys
import tempfile


def configure_fonts(font_folder, work_folder):
    """Only the project's fonts are known to fontconfig, so no fallback of the machine's can
    slip into the document; must run before Pango is loaded."""
    cache = os.path.join(work_folder, "fontconfig-cache")
    os.makedirs(cache, exist_ok=True)
    config = os.path.join(work_folder, "fonts.conf")
    with open(config, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                f"  <dir>{os.path.abspath(font_folder)}</dir>\n  <cachedir>{cache}</cachedir>\n</fontconfig>\n")
    os.environ["FONTCONFIG_FILE"] = config


# ---------------------------------------------------------------------------------------------
# The look: A4 in points, the product's palette on paper.

PAGE_W, PAGE_H = 595.276, 841.89
MARGIN_L, MARGIN_R, MARGIN_T, MARGIN_B = 64.0, 64.0, 80.0, 74.0
TEXT_W = PAGE_W - MARGIN_L - MARGIN_R
BOTTOM = PAGE_H - MARGIN_B


def rgb(value):
    return ((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0


PANEL = 0x232429        # the editor's darkest background
PANEL_2 = 0x2B2D34
OUTLINE = 0x484A54
GREY = 0x6A6D78
LIGHT = 0xDBDCDE
ACCENT = 0xFF8080
ACCENT_DEEP = 0xD9534F  # the accent, dark enough for text on paper
INK = 0x26272C
BODY = 0x3A3C44
RULE = 0xDCDDE2
STRIPE = 0xF5F5F7
TINT = 0xFFF2F1

FONT = "Montserrat"
BODY_SIZE = 9.6
LEADING = 1.42


# ---------------------------------------------------------------------------------------------
# Source

class Block:
    def __init__(self, kind, **fields):
        self.kind = kind
        self.__dict__.update(fields)


def parse_source(text):
    meta = {}
    lines = text.splitlines()
    index = 0

    if lines and lines[0].strip() == "---":
        index = 1
        while lines[index].strip() != "---":
            key, _, value = lines[index].partition(":")
            meta[key.strip()] = value.strip()
            index += 1
        index += 1

    blocks = []
    pending_table_options = None

    def flush_paragraph(buffer):
        if buffer:
            blocks.append(Block("paragraph", text=" ".join(buffer)))
            buffer.clear()

    paragraph = []

    while index < len(lines):
        line = lines[index].rstrip()
        stripped = line.strip()

        if not stripped:
            flush_paragraph(paragraph)
            index += 1
            continue

        if stripped.startswith("# "):
            flush_paragraph(paragraph)
            blocks.append(Block("chapter", text=stripped[2:].strip()))
        elif stripped.startswith("## "):
            flush_paragraph(paragraph)
            blocks.append(Block("section", text=stripped[3:].strip()))
        elif stripped.startswith("{widths:"):
            flush_paragraph(paragraph)
            body = stripped[len("{widths:"):-1]
            widths, _, flags = body.partition("|")
            pending_table_options = ([float(w) for w in widths.split(",")], flags.strip())
        elif stripped.startswith("|"):
            flush_paragraph(paragraph)
            rows = []
            while index < len(lines) and lines[index].strip().startswith("|"):
                cells = [c.strip() for c in lines[index].strip().strip("|").split("|")]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells):
                    rows.append(cells)
                index += 1
            widths, flags = pending_table_options or ([1.0] * len(rows[0]), "")
            pending_table_options = None
            blocks.append(Block("table", rows=rows, widths=widths, small="small" in flags))
            continue
        elif stripped.startswith("!["):
            flush_paragraph(paragraph)
            match = re.fullmatch(r"!\[(.*)\]\((.*)\)", stripped)
            parts = [p.strip() for p in match.group(2).split("|")]
            options = {}
            for part in parts[1:]:
                key, _, value = part.partition("=")
                options[key.strip()] = value.strip()
            blocks.append(Block("figure", caption=match.group(1), subject=parts[0], options=options))
        elif stripped.startswith("[[flow:"):
            flush_paragraph(paragraph)
            stages = [s.strip() for s in stripped[len("[[flow:"):-2].split("|")]
            blocks.append(Block("flow", stages=stages))
        elif stripped.startswith("> "):
            flush_paragraph(paragraph)
            note = []
            while index < len(lines) and lines[index].strip().startswith(">"):
                note.append(lines[index].strip()[1:].strip())
                index += 1
            blocks.append(Block("note", text=" ".join(note)))
            continue
        elif re.match(r"^(- |\d+\. )", stripped):
            flush_paragraph(paragraph)
            ordered = not stripped.startswith("- ")
            items = []
            while index < len(lines) and re.match(r"^(- |\d+\. )", lines[index].strip()):
                item = lines[index].strip()
                marker, _, rest = item.partition(" ")
                items.append((marker, rest.strip()))
                index += 1
                # Continuation lines of an item are indented.
                while index < len(lines) and lines[index].startswith("  ") and lines[index].strip():
                    items[-1] = (items[-1][0], items[-1][1] + " " + lines[index].strip())
                    index += 1
            blocks.append(Block("list", items=items, ordered=ordered))
            continue
        else:
            paragraph.append(stripped)

        index += 1

    flush_paragraph(paragraph)
    return meta, blocks


def typographic(text):
    """Curly quotes and apostrophes for the straight ones of the source, and no breaks inside names."""
    text = re.sub(r'"([^"]*)"', "\u201c\\1\u201d", text)
    text = re.sub(r"(\w)'", "\\1\u2019", text)
    # Names such as "808 - Halves" and "middle C" are not broken at the line's end.
    text = re.sub(r"(\w) - (\w)", "\\1\u00a0-\u00a0\\2", text)
    return text.replace("middle C", "middle\u00a0C")


def markup(text):
    """Pango markup for the source's inline marks."""
    from gi.repository import GLib

    pieces = re.split(r"(`[^`]+`)", text)
    out = []

    for piece in pieces:
        if piece.startswith("`") and piece.endswith("`") and len(piece) > 1:
            code = GLib.markup_escape_text(piece[1:-1])
            out.append(f'<span foreground="#{ACCENT_DEEP:06x}">{code}</span>')
            continue

        escaped = GLib.markup_escape_text(typographic(piece))
        escaped = re.sub(r"\*\*(.+?)\*\*", lambda m: f'<span weight="bold" foreground="#{INK:06x}">{m.group(1)}</span>', escaped)
        out.append(escaped)

    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Pictures

class Pictures:
    def __init__(self, tool, work):
        self.tool = tool
        self.folder = os.path.join(work, "pictures")
        os.makedirs(self.folder, exist_ok=True)
        self.drawn = {}

    def draw(self, subject):
        """The picture as a cairo surface carrying its JPEG form, and its pixel size."""
        if subject not in self.drawn:
            self.drawn[subject] = self.make(subject)
        return self.drawn[subject]

    def make(self, subject):
        import cairo
        from PIL import Image

        name = hashlib.sha1(subject.encode("utf-8")).hexdigest()[:16]
        png = os.path.join(self.folder, name + ".png")
        arguments = shlex.split(subject)
        result = subprocess.run([self.tool] + arguments + ["--out", png], capture_output=True, text=True)

        if result.returncode != 0 or not os.path.exists(png):
            sys.exit(f"the screenshot tool could not draw '{subject}': {result.stderr.strip()}")

        image = Image.open(png).convert("RGB")
        jpeg = io.BytesIO()
        image.save(jpeg, "JPEG", quality=90, subsampling=0, optimize=True)

        # cairo keeps the JPEG stream as it is in the PDF; the decoded pixels are only its
        # stand-in on other surfaces.
        decoded = Image.open(io.BytesIO(jpeg.getvalue())).convert("RGB")
        decoded.save(png)
        surface = cairo.ImageSurface.create_from_png(png)
        surface.set_mime_data(cairo.MIME_TYPE_JPEG, jpeg.getvalue())
        return surface, image.size


# ---------------------------------------------------------------------------------------------
# Typesetting: blocks become positioned drawing operations on pages.

class Typesetter:
    def __init__(self, context, pictures):
        import gi
        gi.require_version("Pango", "1.0")
        gi.require_version("PangoCairo", "1.0")
        from gi.repository import Pango, PangoCairo
        import cairo

        self.Pango, self.PangoCairo, self.cairo = Pango, PangoCairo, cairo
        self.context = context
        self.pictures = pictures

        options = cairo.FontOptions()
        options.set_hint_metrics(cairo.HINT_METRICS_OFF)
        options.set_hint_style(cairo.HINT_STYLE_NONE)
        self.font_options = options

        self.pages = []
        self.headings = []  # (level, text, page index, y)
        self.y = MARGIN_T
        self.new_page()

    # -- text ---------------------------------------------------------------------------------
    def layout(self, text, size, width=None, bold=False, colour=BODY, align="left", spacing=LEADING,
               wrap_chars=False, is_markup=True):
        Pango = self.Pango
        layout = self.PangoCairo.create_layout(self.context)
        self.PangoCairo.context_set_font_options(layout.get_context(), self.font_options)
        # Sizes are points, and a point is one unit of the page.
        self.PangoCairo.context_set_resolution(layout.get_context(), 72.0)
        layout.context_changed()
        font = Pango.FontDescription(f"{FONT} {'Bold' if bold else ''} {size}")
        layout.set_font_description(font)

        if width is not None:
            layout.set_width(int(width * Pango.SCALE))
            layout.set_wrap(Pango.WrapMode.WORD_CHAR if wrap_chars else Pango.WrapMode.WORD)

        layout.set_line_spacing(spacing)
        layout.set_alignment({"left": Pango.Alignment.LEFT, "centre": Pango.Alignment.CENTER,
                              "right": Pango.Alignment.RIGHT}[align])
        colour_hex = f"#{colour:06x}"

        if is_markup:
            layout.set_markup(f'<span foreground="{colour_hex}">{markup(text)}</span>', -1)
        else:
            from gi.repository import GLib
            layout.set_markup(f'<span foreground="{colour_hex}">{GLib.markup_escape_text(typographic(text))}</span>', -1)

        self.check_glyphs(layout, text)
        return layout

    def letter_space(self, layout, points):
        """Spreads the letters, keeping the attributes that the markup gave."""
        attributes = layout.get_attributes()
        attributes.insert(self.Pango.attr_letter_spacing_new(int(points * self.Pango.SCALE)))
        layout.set_attributes(attributes)

    def check_glyphs(self, layout, text):
        if layout.get_unknown_glyphs_count() > 0:
            sys.exit(f"the fonts have no glyph for a character of: {text}")

    def size_of(self, layout):
        _, logical = layout.get_extents()
        return logical.width / self.Pango.SCALE, logical.height / self.Pango.SCALE

    def line_ranges(self, layout):
        """(top, bottom) of each line, in points from the layout's top."""
        ranges = []
        it = layout.get_iter()
        while True:
            top, bottom = it.get_line_yrange()
            ranges.append((top / self.Pango.SCALE, bottom / self.Pango.SCALE))
            if not it.next_line():
                break
        return ranges

    def draw_layout(self, layout, x, y, clip=None):
        def op(ctx):
            ctx.save()
            ctx.new_path()
            if clip is not None:
                ctx.rectangle(*clip)
                ctx.clip()
            ctx.move_to(x, y)
            self.PangoCairo.show_layout(ctx, layout)
            ctx.restore()
        self.add(op)

    # -- pages --------------------------------------------------------------------------------
    def new_page(self):
        self.pages.append([])
        self.y = MARGIN_T

    def add(self, op):
        self.pages[-1].append(op)

    def room(self):
        return BOTTOM - self.y

    def ensure(self, height):
        if height > self.room() and self.y > MARGIN_T + 1:
            self.new_page()

    # -- blocks -------------------------------------------------------------------------------
    def chapter(self, number, text):
        if self.y > MARGIN_T + 1 or self.pages[-1]:
            self.new_page()

        y = MARGIN_T + 6
        digits = self.layout(f"{number:02d}", 30, bold=True, colour=ACCENT, is_markup=False)
        title = self.layout(text, 23, width=TEXT_W - 70, bold=True, colour=INK, spacing=1.15, is_markup=False)
        _, digits_h = self.size_of(digits)
        _, title_h = self.size_of(title)
        self.draw_layout(digits, MARGIN_L, y - 4)
        self.draw_layout(title, MARGIN_L + 62, y + 3)
        bottom = y + max(digits_h, title_h + 3) + 10

        def rule(ctx, yy=bottom):
            ctx.set_source_rgb(*rgb(ACCENT))
            ctx.rectangle(MARGIN_L, yy, 46, 2.6)
            ctx.fill()
            ctx.set_source_rgb(*rgb(RULE))
            ctx.rectangle(MARGIN_L + 50, yy + 1.0, TEXT_W - 50, 0.7)
            ctx.fill()
        self.add(rule)
        self.headings.append((1, text, len(self.pages) - 1, MARGIN_T))
        self.y = bottom + 26

    def section(self, text, following_height):
        layout = self.layout(text, 13, width=TEXT_W, bold=True, colour=INK, spacing=1.1, is_markup=False)
        _, h = self.size_of(layout)
        space_before = 14 if self.y > MARGIN_T + 60 else 4
        self.ensure(space_before + h + 8 + following_height)
        if self.y > MARGIN_T + 1:
            self.y += space_before

        def mark(ctx, yy=self.y):
            ctx.set_source_rgb(*rgb(ACCENT))
            ctx.rectangle(MARGIN_L - 12, yy + 3.5, 3.2, 11)
            ctx.fill()
        self.add(mark)
        self.draw_layout(layout, MARGIN_L, self.y)
        self.headings.append((2, text, len(self.pages) - 1, self.y))
        self.y += h + 7

    def flowing_text(self, layout, x, after, first_line_extra=None):
        """Places a layout line by line, continuing on new pages; keeps two lines together at
        a break. first_line_extra(y) draws a marker beside the first line."""
        ranges = self.line_ranges(layout)
        start = 0

        while start < len(ranges):
            top = ranges[start][0]
            end = start
            while end < len(ranges) and self.y + (ranges[end][1] - top) <= BOTTOM:
                end += 1

            remaining = len(ranges) - start
            if end - start < min(2, remaining) or (end < len(ranges) and len(ranges) - end < 2 and end - start > 2):
                if end - start < min(2, remaining):
                    self.new_page()
                    continue
                end -= 1  # leave two lines for the next page

            height = ranges[end - 1][1] - top
            self.draw_layout(layout, x, self.y - top, clip=(x - 2, self.y - 1, TEXT_W + 40, height + 2))

            if start == 0 and first_line_extra is not None:
                first_line_extra(self.y)

            self.y += height
            start = end

            if start < len(ranges):
                self.new_page()

        self.y += after

    def paragraph(self, text):
        self.flowing_text(self.layout(text, BODY_SIZE, width=TEXT_W), MARGIN_L, 7)

    def list(self, items, ordered):
        indent = 16
        for marker, text in items:
            layout = self.layout(text, BODY_SIZE, width=TEXT_W - indent)

            if ordered:
                mark_layout = self.layout(marker, BODY_SIZE, bold=True, colour=ACCENT_DEEP, is_markup=False)

                def draw_marker(y, m=mark_layout):
                    self.draw_layout(m, MARGIN_L, y)
            else:
                def draw_marker(y):
                    def op(ctx, yy=y):
                        ctx.set_source_rgb(*rgb(ACCENT))
                        ctx.new_sub_path()
                        ctx.arc(MARGIN_L + 4, yy + BODY_SIZE * 0.78, 2.1, 0, 6.2832)
                        ctx.fill()
                    self.add(op)

            self.flowing_text(layout, MARGIN_L + indent, 5, draw_marker)
        self.y += 4

    def note(self, text):
        pad = 9
        layout = self.layout(text, BODY_SIZE, width=TEXT_W - 2 * pad - 6, colour=INK)
        _, h = self.size_of(layout)
        self.ensure(h + 2 * pad + 8)
        y = self.y + 3

        def box(ctx, yy=y, hh=h + 2 * pad):
            ctx.set_source_rgb(*rgb(TINT))
            ctx.rectangle(MARGIN_L, yy, TEXT_W, hh)
            ctx.fill()
            ctx.set_source_rgb(*rgb(ACCENT))
            ctx.rectangle(MARGIN_L, yy, 3.2, hh)
            ctx.fill()
        self.add(box)
        self.draw_layout(layout, MARGIN_L + pad + 6, y + pad)
        self.y = y + h + 2 * pad + 12

    def table(self, rows, widths, small):
        size = 7.4 if small else 8.3
        pad_x, pad_y = 5.5, 3.6 if small else 4.6
        total = sum(widths)
        columns = [TEXT_W * w / total for w in widths]

        def build(cells, header):
            layouts = []
            for cell, width in zip(cells, columns):
                layouts.append(self.layout(cell, size, width=width - 2 * pad_x, bold=header,
                                           colour=LIGHT if header else BODY, spacing=1.3, wrap_chars=True))
            height = max(self.size_of(l)[1] for l in layouts) + 2 * pad_y
            return layouts, height

        header = build(rows[0], True)
        body = [build(r, False) for r in rows[1:]]
        whole = header[1] + sum(r[1] for r in body)

        # A table breaks only where at least three rows stay above and two go below.
        fitting, used = 0, header[1]
        while fitting < len(body) and used + body[fitting][1] <= self.room():
            used += body[fitting][1]
            fitting += 1
        if fitting < len(body) and (fitting < 3 or len(body) - fitting < 2):
            self.ensure(whole + 4)

        def place(row, header_row, stripe):
            layouts, height = row
            y = self.y

            def background(ctx, yy=y, hh=height):
                if header_row:
                    ctx.set_source_rgb(*rgb(PANEL))
                    ctx.rectangle(MARGIN_L, yy, TEXT_W, hh)
                    ctx.fill()
                else:
                    if stripe:
                        ctx.set_source_rgb(*rgb(STRIPE))
                        ctx.rectangle(MARGIN_L, yy, TEXT_W, hh)
                        ctx.fill()
                    ctx.set_source_rgb(*rgb(RULE))
                    ctx.rectangle(MARGIN_L, yy + hh - 0.5, TEXT_W, 0.5)
                    ctx.fill()
            self.add(background)

            x = MARGIN_L
            for layout, width in zip(layouts, columns):
                self.draw_layout(layout, x + pad_x, y + pad_y)
                x += width
            self.y += height

        place(header, True, False)
        for i, row in enumerate(body):
            if row[1] > self.room():
                self.new_page()
                place(header, True, False)
            place(row, False, i % 2 == 1)
        self.y += 12

    def figure_size(self, subject, options):
        """The picture's width and height on the page."""
        _, (pw, ph) = self.pictures.draw(subject)
        width = TEXT_W * float(options.get("width", "1"))
        return width, ph * width / pw

    def figure(self, caption, subject, options):
        surface, (pw, ph) = self.pictures.draw(subject)
        width, height = self.figure_size(subject, options)
        scale = width / pw
        caption_layout = self.layout(caption, 7.8, width=TEXT_W, colour=GREY, align="centre", spacing=1.25, is_markup=False)
        _, caption_h = self.size_of(caption_layout)
        needed = height + caption_h + 16

        if needed > self.room():
            self.new_page()

        x = MARGIN_L + (TEXT_W - width) / 2
        y = self.y + 4
        callouts = []
        for item in options.get("callouts", "").split():
            number, _, where = item.partition("@")
            cx, cy = (float(v) for v in where.split(","))
            callouts.append((number, x + cx * scale, y + cy * scale))

        radius = 7.0
        callout_layouts = [(self.layout(n, 7.2, bold=True, colour=INK, is_markup=False), cx, cy) for n, cx, cy in callouts]

        def picture(ctx, x=x, y=y, s=scale, w=width, h=height):
            ctx.save()
            corner = 4.0
            ctx.new_path()
            ctx.arc(x + w - corner, y + corner, corner, -1.5708, 0)
            ctx.arc(x + w - corner, y + h - corner, corner, 0, 1.5708)
            ctx.arc(x + corner, y + h - corner, corner, 1.5708, 3.1416)
            ctx.arc(x + corner, y + corner, corner, 3.1416, 4.7124)
            ctx.close_path()
            ctx.clip()
            ctx.translate(x, y)
            ctx.scale(s, s)
            ctx.set_source_surface(surface, 0, 0)
            ctx.get_source().set_filter(self.cairo.FILTER_GOOD)
            ctx.paint()
            ctx.restore()

            for _, cx, cy in callout_layouts:
                ctx.new_sub_path()
                ctx.arc(cx, cy, radius + 1.2, 0, 6.2832)
                ctx.set_source_rgb(*rgb(ACCENT))
                ctx.fill()
                ctx.new_sub_path()
                ctx.arc(cx, cy, radius, 0, 6.2832)
                ctx.set_source_rgb(1, 1, 1)
                ctx.fill()
        self.add(picture)

        for layout, cx, cy in callout_layouts:
            w, h = self.size_of(layout)
            self.draw_layout(layout, cx - w / 2, cy - h / 2)

        self.draw_layout(caption_layout, MARGIN_L, y + height + 6)
        self.y = y + height + 6 + caption_h + 12

    def flow(self, stages):
        """The signal path as a row of chevrons, each a stage's name over its role."""
        gap = 3.0
        count = len(stages)
        cap = 44.0  # the first and the last, which only say what comes in and goes out
        width = (TEXT_W - gap * (count - 1) - 2 * cap) / (count - 2)
        height = 50.0
        point = 7.0
        self.ensure(height + 20)
        y = self.y + 6
        label_layouts = []

        x = MARGIN_L
        for i, stage in enumerate(stages):
            name, _, role = stage.partition("·")
            dark = 0 < i < count - 1
            w = width if dark else cap
            name_layout = self.layout(name.strip(), 7.6, width=w - 2 * point - 2, bold=True,
                                      colour=LIGHT if dark else INK, align="centre", spacing=1.1, is_markup=False)
            role_layout = self.layout(role.strip(), 6.2, width=w - 2 * point - 2,
                                      colour=0xA9ABB3 if dark else GREY, align="centre", spacing=1.1, is_markup=False) if role else None
            label_layouts.append((x, w, dark, name_layout, role_layout))
            x += w + gap

        def chevrons(ctx):
            for i, (x, width, dark, _, _) in enumerate(label_layouts):
                ctx.new_path()
                ctx.move_to(x, y)
                ctx.line_to(x + width - point, y)
                ctx.line_to(x + width, y + height / 2)
                ctx.line_to(x + width - point, y + height)
                ctx.line_to(x, y + height)
                if i > 0:
                    ctx.line_to(x + point, y + height / 2)
                ctx.close_path()
                if dark:
                    ctx.set_source_rgb(*rgb(PANEL if i > 1 else PANEL_2))
                    ctx.fill_preserve()
                    ctx.set_source_rgb(*rgb(ACCENT))
                    ctx.set_line_width(0.8)
                    ctx.stroke()
                else:
                    ctx.set_source_rgb(*rgb(STRIPE))
                    ctx.fill_preserve()
                    ctx.set_source_rgb(*rgb(RULE))
                    ctx.set_line_width(0.8)
                    ctx.stroke()
        self.add(chevrons)

        for x, _, dark, name_layout, role_layout in label_layouts:
            nh = self.size_of(name_layout)[1]
            rh = self.size_of(role_layout)[1] if role_layout else 0
            top = y + (height - nh - rh - (2 if role_layout else 0)) / 2
            self.draw_layout(name_layout, x + point + 1, top)
            if role_layout:
                self.draw_layout(role_layout, x + point + 1, top + nh + 2)

        self.y = y + height + 16

    # -- the whole body -----------------------------------------------------------------------
    def typeset(self, blocks):
        chapter = 0
        for i, block in enumerate(blocks):
            following = blocks[i + 1] if i + 1 < len(blocks) else None

            if block.kind == "chapter":
                chapter += 1
                self.chapter(chapter, block.text)
            elif block.kind == "section":
                self.section(block.text, self.minimum_height(following))
            elif block.kind == "paragraph":
                self.paragraph(block.text)
            elif block.kind == "list":
                self.list(block.items, block.ordered)
            elif block.kind == "note":
                self.note(block.text)
            elif block.kind == "table":
                self.table(block.rows, block.widths, block.small)
            elif block.kind == "figure":
                self.figure(block.caption, block.subject, block.options)
            elif block.kind == "flow":
                self.flow(block.stages)

    def minimum_height(self, block):
        """What must follow a heading on its page: the start of the next block."""
        if block is None:
            return 0
        if block.kind == "figure":
            return self.figure_size(block.subject, block.options)[1] + 30
        if block.kind in ("table", "flow", "note"):
            return 70
        return 3 * BODY_SIZE * LEADING


# ---------------------------------------------------------------------------------------------
# The document: cover, contents, body with running heads.

def draw_cover(ctx, typesetter, meta, pictures):
    import cairo

    gradient = cairo.LinearGradient(0, 0, 0, PAGE_H)
    gradient.add_color_stop_rgb(0, *rgb(PANEL_2))
    gradient.add_color_stop_rgb(1, *rgb(0x1B1C20))
    ctx.set_source(gradient)
    ctx.paint()

    # A faint glow behind the picture, in the speaker's red.
    glow = cairo.RadialGradient(PAGE_W / 2, 470, 20, PAGE_W / 2, 470, 330)
    glow.add_color_stop_rgba(0, 1, 0, 0, 0.22)
    glow.add_color_stop_rgba(1, 1, 0, 0, 0)
    ctx.set_source(glow)
    ctx.paint()

    def text(value, size, y, bold=False, colour=LIGHT, spacing=0):
        layout = typesetter.layout(value, size, width=PAGE_W, bold=bold, colour=colour, align="centre", is_markup=False)
        if spacing:
            typesetter.letter_space(layout, spacing)
        ctx.move_to(0, y)
        typesetter.PangoCairo.show_layout(ctx, layout)
        return typesetter.size_of(layout)[1]

    text(meta["maker"].upper(), 12, 92, colour=0xA9ABB3, spacing=7)
    product = meta["title"].split()[-1].upper()
    text(product, 58, 112, bold=True, colour=0xF2F2F4, spacing=14)
    text(meta["kind"], 10.5, 196, colour=0xA9ABB3, spacing=1)

    surface, (pw, ph) = pictures.draw(meta["cover"])
    width = 400.0
    scale = width / pw
    height = ph * scale
    x, y = (PAGE_W - width) / 2, 262
    ctx.save()
    ctx.rectangle(x - 1, y - 1, width + 2, height + 2)
    ctx.set_source_rgb(*rgb(OUTLINE))
    ctx.fill()
    ctx.translate(x, y)
    ctx.scale(scale, scale)
    ctx.set_source_surface(surface, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_GOOD)
    ctx.paint()
    ctx.restore()

    ctx.set_source_rgb(*rgb(ACCENT))
    ctx.rectangle(PAGE_W / 2 - 24, 636, 48, 2.6)
    ctx.fill()
    text(meta["document"], 22, 656, bold=True, colour=0xF2F2F4)
    text(f"Version {meta['version']}  ·  {meta['date']}", 9.5, 692, colour=0xA9ABB3)


def running_head(ctx, typesetter, page_number, chapter_title, meta):
    ctx.set_source_rgb(*rgb(RULE))
    ctx.rectangle(MARGIN_L, PAGE_H - MARGIN_B + 30, TEXT_W, 0.6)
    ctx.fill()

    left = typesetter.layout(f"{meta['title']}  ·  {meta['document']}", 7.4, colour=GREY, is_markup=False)
    right = typesetter.layout(str(page_number), 7.4, bold=True, colour=INK, is_markup=False)
    ctx.move_to(MARGIN_L, PAGE_H - MARGIN_B + 38)
    typesetter.PangoCairo.show_layout(ctx, left)
    w, _ = typesetter.size_of(right)
    ctx.move_to(PAGE_W - MARGIN_R - w, PAGE_H - MARGIN_B + 38)
    typesetter.PangoCairo.show_layout(ctx, right)

    if chapter_title:
        head = typesetter.layout(chapter_title.upper(), 6.8, colour=GREY, is_markup=False)
        typesetter.letter_space(head, 1.2)
        w, _ = typesetter.size_of(head)
        ctx.move_to(PAGE_W - MARGIN_R - w, 40)
        typesetter.PangoCairo.show_layout(ctx, head)
        ctx.set_source_rgb(*rgb(ACCENT))
        ctx.rectangle(MARGIN_L, 44, 14, 1.6)
        ctx.fill()


def draw_contents(ctx, typesetter, headings, first_body_page, meta):
    y = MARGIN_T + 6
    title = typesetter.layout("Contents", 23, bold=True, colour=INK, is_markup=False, spacing=1.2)
    ctx.move_to(MARGIN_L, y)
    typesetter.PangoCairo.show_layout(ctx, title)
    y += typesetter.size_of(title)[1] + 10
    ctx.set_source_rgb(*rgb(ACCENT))
    ctx.rectangle(MARGIN_L, y, 46, 2.6)
    ctx.fill()
    y += 22
    chapter = 0

    for level, text, page, heading_y in headings:
        number = page + first_body_page
        if level == 1:
            chapter += 1
            y += 6 if chapter > 1 else 0
            label = typesetter.layout(f"{chapter:02d}", 10, bold=True, colour=ACCENT, is_markup=False, spacing=1.2)
            entry = typesetter.layout(text, 10.5, bold=True, colour=INK, is_markup=False, spacing=1.2)
            page_layout = typesetter.layout(str(number), 10.5, bold=True, colour=INK, is_markup=False, spacing=1.2)
            x = MARGIN_L + 30
            ctx.move_to(MARGIN_L, y + 0.5)
            typesetter.PangoCairo.show_layout(ctx, label)
        else:
            entry = typesetter.layout(text, 8.6, colour=BODY, is_markup=False, spacing=1.2)
            page_layout = typesetter.layout(str(number), 8.6, colour=GREY, is_markup=False, spacing=1.2)
            x = MARGIN_L + 44

        w, h = typesetter.size_of(entry)
        pw, _ = typesetter.size_of(page_layout)
        link = f"page={number + 1} pos=[{MARGIN_L} {max(0.0, heading_y - 12)}]"
        ctx.tag_begin(typesetter.cairo.TAG_LINK, link)
        ctx.move_to(x, y)
        typesetter.PangoCairo.show_layout(ctx, entry)

        # Dotted leaders to the page number.
        ctx.set_source_rgb(*rgb(0xB9BBC2))
        dot = x + w + 6
        while dot < PAGE_W - MARGIN_R - pw - 8:
            ctx.new_sub_path()
            ctx.arc(dot, y + h * 0.68, 0.55, 0, 6.2832)
            ctx.fill()
            dot += 3.6
        ctx.move_to(PAGE_W - MARGIN_R - pw, y)
        typesetter.PangoCairo.show_layout(ctx, page_layout)
        ctx.tag_end(typesetter.cairo.TAG_LINK)
        y += h + (6 if level == 1 else 4)

    if y > BOTTOM:
        sys.exit(f"the contents do not fit on one page: they end at {y:.0f} pt, the page at {BOTTOM:.0f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--screenshot", required=True, help="the screenshot tool (brolk-screenshot)")
    parser.add_argument("--fonts", required=True, help="the folder of the Montserrat fonts")
    parser.add_argument("--work", help="a folder for the pictures (a temporary one by default)")
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()

    work = arguments.work or tempfile.mkdtemp(prefix="brolk-manual-")
    os.makedirs(work, exist_ok=True)
    configure_fonts(arguments.fonts, work)

    import gi
    gi.require_version("Pango", "1.0")
    gi.require_version("PangoCairo", "1.0")
    import cairo

    with open(arguments.source, encoding="utf-8") as f:
        meta, blocks = parse_source(f.read())

    out = os.path.abspath(arguments.out)
    partial = out + ".part"
    surface = cairo.PDFSurface(partial, PAGE_W, PAGE_H)
    surface.set_metadata(cairo.PDF_METADATA_TITLE, f"{meta['title']} {meta['document']}")
    surface.set_metadata(cairo.PDF_METADATA_AUTHOR, meta["maker"])
    surface.set_metadata(cairo.PDF_METADATA_SUBJECT, meta["kind"])
    surface.set_metadata(cairo.PDF_METADATA_CREATOR, "tools/manual/make_manual.py")
    # A fixed date: the same source gives the same file.
    surface.set_metadata(cairo.PDF_METADATA_CREATE_DATE, "2026-12-15T00:00:00")
    surface.set_metadata(cairo.PDF_METADATA_MOD_DATE, "2026-12-15T00:00:00")

    ctx = cairo.Context(surface)
    pictures = Pictures(arguments.screenshot, work)
    typesetter = Typesetter(ctx, pictures)
    typesetter.typeset(blocks)

    first_body_page = 3  # after the cover and the contents

    draw_cover(ctx, typesetter, meta, pictures)
    surface.show_page()

    running_head(ctx, typesetter, 2, "", meta)
    draw_contents(ctx, typesetter, typesetter.headings, first_body_page, meta)
    surface.show_page()

    # Bookmarks: the chapters with their sections.
    chapter_outline = cairo.PDF_OUTLINE_ROOT
    for level, text, page, y in typesetter.headings:
        link = f"page={page + first_body_page} pos=[{MARGIN_L} {max(0.0, y - 12)}]"
        if level == 1:
            chapter_outline = surface.add_outline(cairo.PDF_OUTLINE_ROOT, text, link, cairo.PDF_OUTLINE_FLAG_OPEN)
        else:
            surface.add_outline(chapter_outline, text, link, 0)

    chapter_title = ""
    for index, operations in enumerate(typesetter.pages):
        opening = False
        for level, text, page, _ in typesetter.headings:
            if level == 1 and page == index:
                chapter_title, opening = text, True
        running_head(ctx, typesetter, index + first_body_page, "" if opening else chapter_title, meta)
        for op in operations:
            op(ctx)
        surface.show_page()

    surface.finish()
    os.replace(partial, out)
    print(f"{out}: {len(typesetter.pages) + first_body_page - 1} pages")


if __name__ == "__main__":
    main()
