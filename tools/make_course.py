#!/usr/bin/env python3
"""Makes the sample course folder: the summary and fifteen lessons as small
presentations (.pps and .ppt, written by LibreOffice Impress) and the logo
bitmap (8-bit palette BMP).

    tools/make_course.py course/

Needs Debian's libreoffice-impress for the presentations; the logo needs
nothing but Python.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

LESSONS = [
    "Introdução à Dinâmica de Estruturas",
    "Sistemas com um Grau de Liberdade",
    "Vibrações Livres e Amortecimento",
    "Excitação Harmônica",
    "Excitação Arbitrária e Integral de Duhamel",
    "Integração Numérica no Tempo",
    "Sistemas com Vários Graus de Liberdade",
    "Modos de Vibração e Análise Modal",
    "Sistemas Contínuos: Vigas e Placas",
    "Elementos Finitos em Dinâmica",
    "Resposta Sísmica de Estruturas",
    "Vibrações Aleatórias e Análise Espectral",
    "Controle Passivo de Vibrações",
    "Controle Ativo de Vibrações",
    "Controle Ativo de Ruído",
]

COURSE = "Dinâmica de Estruturas e Controle Ativo de Ruído e Vibração I"


def slide(name, title, lines):
    body = "".join(f"<text:p>{escape(l)}</text:p>" for l in lines)
    return f"""
<draw:page draw:name="{escape(name)}" draw:master-page-name="Default" presentation:presentation-page-layout-name="AL1T1">
 <draw:frame presentation:style-name="pr1" presentation:class="title" svg:x="1.4cm" svg:y="0.8cm" svg:width="25.2cm" svg:height="3cm">
  <draw:text-box><text:p>{escape(title)}</text:p></draw:text-box>
 </draw:frame>
 <draw:frame presentation:style-name="pr2" presentation:class="outline" svg:x="1.4cm" svg:y="4.5cm" svg:width="25.2cm" svg:height="12cm">
  <draw:text-box>{body}</draw:text-box>
 </draw:frame>
</draw:page>"""


def document(slides):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles>
  <style:style style:name="Default-title" style:family="presentation">
   <style:text-properties fo:font-size="36pt" fo:font-weight="bold" fo:color="#1f3864"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>
  <style:style style:name="pr1" style:family="presentation"><style:text-properties fo:font-size="34pt" fo:font-weight="bold" fo:color="#1f3864"/></style:style>
  <style:style style:name="pr2" style:family="presentation"><style:text-properties fo:font-size="24pt"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>{"".join(slides)}</office:presentation></office:body>
</office:document>"""


def presentations(folder):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        sys.exit("make_course: LibreOffice Impress is needed (apt-get install libreoffice-impress)")
    items = [("Sumário", "Sumário", [slide("Sumário", "Sumário", [COURSE] + [f"Aula {i:02d}: {t}" for i, t in enumerate(LESSONS[:7], 1)]),
                                      slide("Sumário 2", "Sumário (continuação)", [f"Aula {i:02d}: {t}" for i, t in enumerate(LESSONS, 1)][7:])])]
    for n, title in enumerate(LESSONS, 1):
        heading = f"Aula {n:02d}: {title}"
        items.append((f"Aula_{n:02d}", heading, [slide("1", heading, [COURSE, "Objetivos da aula", "Exemplos e exercícios"]),
                                                    slide("2", f"Aula {n:02d}: resumo", [title, "Leitura recomendada"])]))
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        sources = []
        for stem, _, slides in items:
            src = os.path.join(work, stem + ".fodp")
            with open(src, "w", encoding="utf-8") as f:
                f.write(document(slides))
            sources.append(src)
        for ext, flt in (("ppt", "MS PowerPoint 97"), ("pps", "MS PowerPoint 97 AutoPlay")):
            subprocess.run([soffice, f"-env:UserInstallation=file://{profile}", "--headless",
                            "--convert-to", f"{ext}:{flt}", "--outdir", folder] + sources,
                           check=True, stdout=subprocess.DEVNULL)


def logo(path, width=192, height=164):
    """A damped oscillation over a truss, in a 256-colour palette."""
    palette = [(0x90, 0x90, 0x90)] * 256
    for i in range(64):  # blues for the wave, dark to light
        palette[16 + i] = (40 + i * 2, 60 + i * 2, 120 + i * 2)
    for i in range(32):  # warm browns for the truss
        palette[96 + i] = (110 + i * 3, 70 + i * 2, 30 + i)
    palette[1] = (0x30, 0x30, 0x30)
    palette[2] = (0xF0, 0xF0, 0xF0)
    px = [[0] * width for _ in range(height)]

    def put(x, y, c):
        if 0 <= x < width and 0 <= y < height:
            px[y][x] = c

    def line(x0, y0, x1, y1, c, thick=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            t = s / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dx in range(-(thick // 2), thick - thick // 2):
                for dy in range(-(thick // 2), thick - thick // 2):
                    put(int(round(x)) + dx, int(round(y)) + dy, c)

    # frame
    for x in range(width):
        put(x, 0, 1); put(x, height - 1, 1)
    for y in range(height):
        put(0, y, 1); put(width - 1, y, 1)
    # truss: two chords with diagonals
    top, bottom, left, right = 112, 140, 12, width - 12
    line(left, top, right, top, 120, 3)
    line(left, bottom, right, bottom, 120, 3)
    panels = 8
    for i in range(panels + 1):
        x = left + (right - left) * i / panels
        line(x, top, x, bottom, 104, 2)
        if i < panels:
            nx = left + (right - left) * (i + 1) / panels
            line(x, bottom if i % 2 == 0 else top, nx, top if i % 2 == 0 else bottom, 110, 2)
    # supports
    for x in (left, right):
        line(x - 8, bottom + 12, x + 8, bottom + 12, 1, 2)
        line(x, bottom, x - 8, bottom + 12, 1, 2)
        line(x, bottom, x + 8, bottom + 12, 1, 2)
    # damped response curve above the truss
    prev = None
    for x in range(left, right + 1):
        t = (x - left) / (right - left)
        y = 58 - 44 * math.exp(-3.2 * t) * math.cos(2 * math.pi * 4.5 * t)
        c = 16 + int(63 * t)
        if prev:
            line(prev[0], prev[1], x, y, c, 3)
        prev = (x, y)
    line(left, 58, right, 58, 2, 1)

    row = (width + 3) & ~3
    pixels = b"".join(bytes(px[y]) + b"\0" * (row - width) for y in range(height - 1, -1, -1))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0))
        f.write(table)
        f.write(pixels)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "course"
    os.makedirs(folder, exist_ok=True)
    logo(os.path.join(folder, "Logo.bmp"))
    if "--logo-only" not in sys.argv:
        presentations(folder)
