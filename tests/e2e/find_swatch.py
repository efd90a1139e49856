#!/usr/bin/env python3
"""Prints the screen position of a paint surface's top-left pixel, found by
its pen swatch: a 16 x 16 square of one colour at (4, 4) on white.
Usage: find_swatch.py <raw rgb file> <width> <height>"""
import sys

data = open(sys.argv[1], "rb").read()
width, height = int(sys.argv[2]), int(sys.argv[3])
white = b"\xff\xff\xff"
for y in range(height - 20):
    row = data[y * width * 3:(y + 1) * width * 3]
    start = 0
    while True:
        i = row.find(white * 4, start)
        if i < 0:
            break
        start = i + 1
        if i % 3:
            continue
        x = i // 3 + 4
        if x + 20 > width:
            break
        colour = row[x * 3:x * 3 + 3]
        if colour == white:
            continue
        ok = all(data[((y + dy) * width + x + dx) * 3:((y + dy) * width + x + dx) * 3 + 3] == colour
                 for dy in range(16) for dx in range(16))
        ok = ok and all(data[((y - 1) * width + x + dx) * 3:((y - 1) * width + x + dx) * 3 + 3] == white
                        for dx in range(16)) if y > 0 else False
        ok = ok and data[((y + 16) * width + x) * 3:((y + 16) * width + x) * 3 + 3] == white
        if ok:
            print(x - 4, y - 4)
            sys.exit(0)
sys.exit(1)
