#!/usr/bin/env python3
"""Draws the layout of src/ by folder from the files' includes.

    tools/layout/draw_layout.py [--svg docs/layout.svg]

Each folder is a box with its number of files, standing on the layer it
belongs to, the lowest at the bottom; inside the core each folder stands on
its own floor. An arrow is drawn for every pair of folders one includes the
other in, thicker the more includes it carries: grey when it runs down (or
within a floor), red when it runs up. Prints the largest folder and every
include that still runs upward inside the core.
"""

import argparse
import collections
import html
import os
import re
import sys

# Floors from the lowest; folders on one floor do not stand above each other.
FLOORS = [
    ["support"],
    ["maf", "html"],
    ["script"],
    ["host"], ["world"], ["sound"], ["map"], ["items"], ["chars"], ["game"],
    ["widgets", "dialogs"],
    ["t2wdgts", "t2dlgs"],
    ["api"],
    ["tamrel2"],
]
CORE = ["host", "world", "sound", "map", "items", "chars", "game"]
LAYER_NAMES = {
    "support": "support", "maf": "sprites, pages", "script": "script runtime",
    "host": "core", "widgets": "widgets", "t2wdgts": "game widgets",
    "api": "script API", "tamrel2": "program",
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(folder):
    for index, floor in enumerate(FLOORS):
        if folder in floor:
            return index
    return None


def read_includes(src):
    """Every (file, header) pair of src/, both relative to src/."""
    files = collections.Counter()
    includes = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src)
            files[relative.split(os.sep)[0]] += 1
            with open(path, encoding="utf-8", errors="replace") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if match and os.path.exists(os.path.join(src, match.group(1))):
                        includes.append((relative, match.group(1)))
    return files, includes


def folder(path):
    return path.split("/")[0] if "/" in path else path.split(os.sep)[0]


def upward_in_core(includes):
    return sorted((a, b) for a, b in includes
                  if folder(a) in CORE and folder(b) in CORE and CORE.index(folder(b)) > CORE.index(folder(a)))


def draw_svg(files, includes, upward):
    box_w, box_h, gap_x, floor_h, margin, legend_w = 130, 40, 170, 70, 30, 150
    widest = max(len(floor) for floor in FLOORS)
    width = margin * 2 + legend_w + widest * box_w + (widest - 1) * gap_x
    height = margin * 2 + len(FLOORS) * floor_h + 50
    centre = {}
    for index, floor in enumerate(FLOORS):
        y = height - margin - 50 - (index + 1) * floor_h + (floor_h - box_h) / 2
        row_w = len(floor) * box_w + (len(floor) - 1) * gap_x
        x0 = margin + legend_w + (widest * box_w + (widest - 1) * gap_x - row_w) / 2
        for slot, name in enumerate(floor):
            centre[name] = (x0 + slot * (box_w + gap_x) + box_w / 2, y + box_h / 2)

    pairs = collections.Counter((folder(a), folder(b)) for a, b in includes if folder(a) != folder(b))
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{height:.0f}" '
           f'font-family="sans-serif" font-size="13">',
           '<defs>'
           '<marker id="down" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="9" markerHeight="9" markerUnits="userSpaceOnUse" '
           'orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z" fill="#888"/></marker>'
           '<marker id="up" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="9" markerHeight="9" markerUnits="userSpaceOnUse" '
           'orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z" fill="#c22"/></marker>'
           '</defs>',
           f'<rect width="{width:.0f}" height="{height:.0f}" fill="white"/>']
    # The core's floors share one shaded band.
    core_floors = [floor_of(name) for name in CORE]
    top = height - margin - 50 - (max(core_floors) + 1) * floor_h
    bottom = height - margin - 50 - min(core_floors) * floor_h
    out.append(f'<rect x="{margin}" y="{top}" width="{width - 2 * margin}" height="{bottom - top}" '
               'fill="#eef4ff" stroke="#9ab" rx="8"/>')
    for index, floor in enumerate(FLOORS):
        label = LAYER_NAMES.get(floor[0])
        if label:
            y = height - margin - 50 - index * floor_h - floor_h / 2 + 5
            if floor[0] == "host":
                y = (top + bottom) / 2 + 5
            out.append(f'<text x="{margin + 10}" y="{y:.0f}" fill="#345">{html.escape(label)}</text>')
    for (a, b), count in sorted(pairs.items()):
        if a not in centre or b not in centre:
            continue
        up = floor_of(b) > floor_of(a)
        colour, marker = ("#c22", "up") if up else ("#888", "down")
        stroke = min(1 + count / 6, 6)
        (x1, y1), (x2, y2) = centre[a], centre[b]
        if abs(x1 - x2) < 1:
            # One above the other: an arc out to the side, downward ones to
            # the left and upward ones to the right, wider the more floors
            # it spans.
            side = 1 if up else -1
            x1 += side * box_w / 2
            x2 += side * box_w / 2
            bulge = side * (20 + 14 * abs(floor_of(b) - floor_of(a)))
            path = f"M{x1:.1f},{y1:.1f} C{x1 + bulge:.1f},{y1:.1f} {x2 + bulge:.1f},{y2:.1f} {x2:.1f},{y2:.1f}"
        else:
            if y1 == y2:
                x1 += box_w / 2 if x2 > x1 else -box_w / 2
                x2 += -box_w / 2 if x2 > x1 else box_w / 2
            else:
                y1 += -box_h / 2 if y2 < y1 else box_h / 2
                y2 += box_h / 2 if y2 < centre[a][1] else -box_h / 2
            path = f"M{x1:.1f},{y1:.1f} L{x2:.1f},{y2:.1f}"
        out.append(f'<path d="{path}" fill="none" stroke="{colour}" stroke-width="{stroke:.1f}" '
                   f'stroke-opacity="0.55" marker-end="url(#{marker})"><title>{a} includes {b}: {count}</title></path>')
    for name, (cx, cy) in centre.items():
        fill = "#dde8ff" if name in CORE else "#f4f4f4"
        out.append(f'<rect x="{cx - box_w / 2:.0f}" y="{cy - box_h / 2:.0f}" width="{box_w}" height="{box_h}" '
                   f'fill="{fill}" stroke="#333" rx="5"/>')
        out.append(f'<text x="{cx:.0f}" y="{cy + 5:.0f}" text-anchor="middle">'
                   f'{name}/ <tspan fill="#555">{files.get(name, 0)} files</tspan></text>')
    largest = max(files, key=files.get)
    notes = [f"Largest folder: {largest}/ with {files[largest]} files.",
             f"Includes running upward inside the core: {len(upward)} (red); down or across: grey."]
    for line, note in enumerate(notes):
        out.append(f'<text x="{margin}" y="{height - margin - 18 + 18 * line}" fill="#222">{html.escape(note)}</text>')
    out.append('</svg>')
    return "\n".join(out) + "\n"


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(root, "src"))
    parser.add_argument("--svg", default=os.path.join(root, "docs", "layout.svg"))
    args = parser.parse_args()

    files, includes = read_includes(args.src)
    unplaced = sorted(name for name in files if floor_of(name) is None)
    if unplaced:
        sys.exit("layout: folders on no floor: " + ", ".join(unplaced))
    upward = upward_in_core(includes)
    with open(args.svg, "w", encoding="utf-8") as svg:
        svg.write(draw_svg(files, includes, upward))

    largest = max(files, key=files.get)
    print(f"{sum(files.values())} files in {len(files)} folders; drawn to {os.path.relpath(args.svg, root)}")
    print(f"largest folder: {largest}/ with {files[largest]} files")
    core_largest = max(CORE, key=lambda name: files.get(name, 0))
    print(f"largest core folder: {core_largest}/ with {files[core_largest]} files")
    print(f"includes running upward inside the core: {len(upward)}")
    for source, header in upward:
        print(f"  {source} -> {header}")


if __name__ == "__main__":
    main()
