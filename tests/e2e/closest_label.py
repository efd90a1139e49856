#!/usr/bin/env python3
"""Prints which of the given text renderings the screen area shows: the one
with the highest normalised cross-correlation at its best place in the area.
Usage: closest_label.py <area.ppm> <label.pgm>... (each label file named
<folder>/label_<text>.pgm)"""
import math
import os
import sys


def read_pnm(path):
    """(width, height, grey values row by row) of a binary PGM or PPM file."""
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    magic, w, h = fields[0], int(fields[1]), int(fields[2])
    pixels = data[at:]
    if magic == b"P5":
        grey = list(pixels[:w * h])
    elif magic == b"P6":
        grey = [(pixels[i] * 299 + pixels[i + 1] * 587 + pixels[i + 2] * 114) // 1000
                for i in range(0, 3 * w * h, 3)]
    else:
        raise SystemExit("not a binary PGM or PPM file: " + path)
    return w, h, grey


def best_ncc(area, label):
    aw, ah, a = area
    lw, lh, l = label
    n = lw * lh
    lmean = sum(l) / n
    lc = [v - lmean for v in l]
    lnorm = math.sqrt(sum(v * v for v in lc))
    if lnorm == 0:
        return 0.0
    lrows = [lc[y * lw:(y + 1) * lw] for y in range(lh)]
    best = 0.0
    for oy in range(ah - lh + 1):
        for ox in range(aw - lw + 1):
            rows = [a[(oy + y) * aw + ox:(oy + y) * aw + ox + lw] for y in range(lh)]
            s = sum(sum(r) for r in rows)
            ss = sum(sum(v * v for v in r) for r in rows)
            var = ss - s * s / n
            if var <= 0:
                continue
            dot = sum(sum(map(float.__mul__, lr, map(float, r))) for lr, r in zip(lrows, rows))
            score = dot / (lnorm * math.sqrt(var))
            best = max(best, score)
    return best


area = read_pnm(sys.argv[1])
scores = []
for path in sys.argv[2:]:
    text = os.path.basename(path).rsplit("label_", 1)[-1][:-len(".pgm")]
    scores.append((best_ncc(area, read_pnm(path)), text))
scores.sort(reverse=True)
print(scores[0][1] if scores and scores[0][0] > 0 else "")
