#!/usr/bin/env python3
"""Watches the launcher's feedback on the X server's screen after a request
and checks it as a student would see it.

  korva_feedback.py title <origin x> <origin y> <bar x> <bar y> <bar w> <bar h> <folder>
      keeps the title screen and the enabled menu bar (taken before the
      request) in <folder>.
  korva_feedback.py watch <lesson|summary|print> <folder> <choice-time file>
      polls the screen (and creates <folder>/watching_<kind> once it has
      begun) until the menus are enabled again after the feedback
      (or 40 s), writes <folder>/timeline_<kind>.txt (seconds, state: F
      found text, W wait text, E erased, T anything else; menus 1 to 5:
      E enabled, G grayed; rows outside the feedback that differ from the
      title screen) and checks:
        - the found text shows within 1 s of the choice (the time, in
          seconds since the epoch, that the run wrote into the file just
          before the key that chose);
        - then the found text goes, and "Espere..." shows and goes in turn,
          at least 4 times;
        - while the feedback runs menus 1 to 3 are drawn grayed and menus 4
          and 5 enabled;
        - from the found text on, everything outside the feedback rectangles
          is the title screen (no menu or dialog left over it);
        - at the end the menus are enabled, the feedback rectangles are the
          background colour and the rest is the title screen.
Positions are those of the launcher's surface, relative to its origin.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xscreen  # noqa: E402

TEXT = 0xD0D0D0
BACKGROUND = 0x909090
# The region watched: every feedback rectangle lies inside it.
REGION_W, REGION_H = 700, 360
WAIT_BOX = (270, 295, 450, 340)
FOUND_BOX = {"lesson": (240, 295, 490, 340), "summary": (210, 295, 690, 340), "print": (240, 295, 490, 340)}
WAIT_X = 305  # "Espere..." starts here; the found texts start left of it
# Menu titles: enabled text is this dark; a grayed title has none of it.
DARK = 0x60


def is_dark(image, x, y):
    p = image.at(x, y)
    return (p >> 16) < DARK and ((p >> 8) & 0xFF) < DARK and (p & 0xFF) < DARK


def read_geometry(folder):
    with open(os.path.join(folder, "geometry.txt")) as f:
        return [int(v) for v in f.read().split()]


def load(folder, name, width, height):
    with open(os.path.join(folder, name), "rb") as f:
        return xscreen.Image(0, 0, width, height, f.read())


def menu_titles(bar):
    """Column ranges of the menu titles: runs of columns holding dark
    pixels, split where at least 6 columns in a row hold none."""
    columns = [any(is_dark(bar, x, y) for y in range(bar.height)) for x in range(bar.width)]
    titles, start, gap = [], None, 0
    for x, dark in enumerate(columns + [False] * 6):
        if dark:
            if start is None:
                start = x
            gap, end = 0, x
        elif start is not None:
            gap += 1
            if gap >= 6:
                titles.append((start, end))
                start = None
    return titles


def title(args):
    ox, oy, bx, by, bw, bh = map(int, args[:6])
    folder = args[6]
    screen = xscreen.grab(ox, oy, REGION_W, REGION_H)
    bar = xscreen.grab(bx, by, bw, bh)
    titles = menu_titles(bar)
    if len(titles) < 5:
        print("FAIL: the menu bar shows %d titles, not 5" % len(titles))
        return 1
    with open(os.path.join(folder, "title.raw"), "wb") as f:
        f.write(screen.data)
    with open(os.path.join(folder, "bar.raw"), "wb") as f:
        f.write(bar.data)
    with open(os.path.join(folder, "geometry.txt"), "w") as f:
        f.write("%d %d %d %d %d %d\n" % (ox, oy, bx, by, bw, bh))
    screen.save_ppm(os.path.join(folder, "title.ppm"))
    bar.save_ppm(os.path.join(folder, "bar.ppm"))
    return 0


def new_text(now, reference, box):
    """Pixels of the feedback text colour in `box` that the title screen did
    not have there."""
    x1, y1, x2, y2 = box
    n = 0
    for y in range(y1, y2 + 1):
        row, was = now.row(y, x1, x2 - x1 + 1), reference.row(y, x1, x2 - x1 + 1)
        if row == was:
            continue
        for i in range(0, len(row), 4):
            if row[i:i + 3] == b"\xd0\xd0\xd0" and was[i:i + 3] != b"\xd0\xd0\xd0":
                n += 1
    return n


def all_background(now, box):
    x1, y1, x2, y2 = box
    pixel = b"\x90\x90\x90"
    for y in range(y1, y2 + 1):
        row = now.row(y, x1, x2 - x1 + 1)
        if any(row[i:i + 3] != pixel for i in range(0, len(row), 4)):
            return False
    return True


def outside_differs(now, reference, box):
    """Rows where the screen outside `box` is not the title screen."""
    x1, y1, x2, y2 = box
    rows = 0
    for y in range(REGION_H):
        if y1 <= y <= y2:
            same = now.row(y, 0, x1) == reference.row(y, 0, x1) and now.row(y, x2 + 1) == reference.row(y, x2 + 1)
        else:
            same = now.row(y) == reference.row(y)
        rows += not same
    return rows


def bar_background(bar):
    """The colour most of the menu bar has."""
    seen = {}
    for y in range(bar.height):
        for x in range(bar.width):
            p = bar.at(x, y)
            seen[p] = seen.get(p, 0) + 1
    return max(seen, key=seen.get)


def menu_states(bar, titles, background):
    """Per title: 'E' enabled (dark text), 'G' grayed (text, none of it
    dark), '-' no text at all."""
    states = ""
    for a, b in titles[:5]:
        pixels = [bar.at(x, y) for x in range(a, b + 1) for y in range(bar.height)]
        if any(is_dark(bar, x, y) for x in range(a, b + 1) for y in range(bar.height)):
            states += "E"
        elif any(p != background for p in pixels):
            states += "G"
        else:
            states += "-"
    return states


def watch(args):
    kind, folder, choice_file = args
    ox, oy, bx, by, bw, bh = read_geometry(folder)
    reference = load(folder, "title.raw", REGION_W, REGION_H)
    bar = load(folder, "bar.raw", bw, bh)
    titles, background = menu_titles(bar), bar_background(bar)
    found_box = FOUND_BOX[kind]
    left_part = (found_box[0], found_box[1], WAIT_X - 1, found_box[3])
    wait_part = (WAIT_X, WAIT_BOX[1], WAIT_BOX[2], WAIT_BOX[3])
    samples = []  # (time, state, menus, rows outside that differ)
    start = time.time()
    seen_found = False
    while time.time() - start < 40:
        t = time.time()
        now = xscreen.grab(ox, oy, REGION_W, REGION_H)
        menus = menu_states(xscreen.grab(bx, by, bw, bh), titles, background)
        if new_text(now, reference, left_part) > 20:
            state = "F"
        elif new_text(now, reference, wait_part) > 20:
            state = "W"
        elif all_background(now, found_box):
            state = "E"
        else:
            state = "T"
        seen_found = seen_found or state == "F"
        samples.append((t, state, menus, outside_differs(now, reference, found_box)))
        if len(samples) == 1:
            # The run makes its choice once the watch has begun.
            open(os.path.join(folder, "watching_%s" % kind), "w").close()
        if seen_found and state in "ET" and menus == "EEEEE":
            break
        time.sleep(0.02)
    final = now
    with open(os.path.join(folder, "timeline_%s.txt" % kind), "w") as f:
        for t, state, menus, rows in samples:
            f.write("%.3f %s %s %d\n" % (t - start, state, menus, rows))
    final.save_ppm(os.path.join(folder, "final_%s.ppm" % kind))

    failures = []
    chosen = float(open(choice_file).read().strip())
    found = [s for s in samples if s[1] == "F"]
    if not found:
        failures.append("the found text never showed")
    else:
        if found[0][0] - chosen > 1.0:
            failures.append("the found text showed %.2f s after the choice" % (found[0][0] - chosen))
        during = samples[samples.index(found[0]):]
        # The states in turn, each run of equal samples counted once.
        runs = []
        for s in during:
            if not runs or runs[-1] != s[1]:
                runs.append(s[1])
        sequence = "".join(runs)
        if not sequence.startswith("FE"):
            failures.append("the found text was not erased before the wait text (%s)" % sequence)
        blinks = sequence.count("W")
        if blinks < 4 or "WW" in sequence or "F" in sequence[1:] or "T" in sequence.rstrip("T"):
            failures.append("the wait text did not show and go in turn (%s, %d blinks)" % (sequence, blinks))
        shown = [s for s in during if s[1] in "FW"]
        bad_menus = [s for s in shown if s[2] != "GGGEE"]
        if bad_menus:
            failures.append("menus not drawn grayed while the feedback ran: %s at %.2f s" %
                            (bad_menus[0][2], bad_menus[0][0] - start))
        leftovers = [s for s in during if s[3] and s[1] != "T"]
        if leftovers:
            failures.append("%d rows outside the feedback differ from the title screen at %.2f s" %
                            (leftovers[0][3], leftovers[0][0] - start))
    if samples[-1][2] != "EEEEE":
        failures.append("the menus were not enabled again (%s)" % samples[-1][2])
    if not all_background(final, found_box):
        failures.append("the feedback rectangle is not all background at the end")
    rows = outside_differs(final, reference, found_box)
    if rows:
        failures.append("at the end %d rows outside the feedback differ from the title screen" % rows)
    for f in failures:
        print("FAIL: %s" % f)
    if not failures:
        print("feedback seen: %s" % "".join(s[1] for s in samples))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 9 and sys.argv[1] == "title":
        sys.exit(title(sys.argv[2:]))
    if len(sys.argv) == 5 and sys.argv[1] == "watch":
        sys.exit(watch(sys.argv[2:]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
