#!/usr/bin/env python3
"""Generates the inputs of files_bench.sh in one folder:
  survey.txt        N lines "number X Y height code" in 2000/7 (CR LF)
  survey_cs2cs.txt  the same points as "X Y height" for cs2cs
  plan.dxf          a DXF with M LINE entities in 2000/7 (CR LF)
  plan_mixed.dxf    a DXF with K features of a survey plan, each a building outline
                    (LWPOLYLINE), its hatch, a rotated label (TEXT), a symbol (INSERT with
                    an attribute), a tree (CIRCLE) and an arc; plan_mixed.points holds the
                    number of points in it
  big.txt           (with --big-mb) a survey file of about that many megabytes
usage: files_generate.py <folder> [--lines N] [--dxf-lines M] [--dxf-features K] [--big-mb S]"""
import argparse
import os
import random

CODES = ["PPK", "BUD", "SLUP", "ZN", "KRAW", "OS"]


def survey_lines(count, seed):
    rnd = random.Random(seed)
    for i in range(1, count + 1):
        x = rnd.uniform(5500000.0, 6050000.0)
        y = rnd.uniform(7420000.0, 7580000.0)
        h = rnd.uniform(80.0, 250.0)
        yield i, x, y, h, CODES[i % len(CODES)]


def write_mixed_plan(folder, features):
    rnd = random.Random(3)
    points = 0
    with open(os.path.join(folder, "plan_mixed.dxf"), "w", newline="") as d:
        out = []

        def pair(code, value):
            out.append(f"{code:>3}\r\n{value}\r\n")

        def point(code, x, y, z=None):
            nonlocal points
            points += 1
            pair(code, f"{x:.6f}"); pair(code + 10, f"{y:.6f}")
            if z is not None:
                pair(code + 20, f"{z:.6f}")

        pair(0, "SECTION"); pair(2, "HEADER"); pair(9, "$ACADVER"); pair(1, "AC1015"); pair(0, "ENDSEC")
        pair(0, "SECTION"); pair(2, "BLOCKS")
        pair(0, "BLOCK"); pair(8, "0"); pair(2, "ZNAK"); pair(70, "2"); pair(10, "0.0"); pair(20, "0.0"); pair(30, "0.0")
        pair(0, "CIRCLE"); pair(8, "0"); pair(10, "0.0"); pair(20, "0.0"); pair(30, "0.0"); pair(40, "0.5")
        pair(0, "ATTDEF"); pair(8, "0"); pair(10, "0.6"); pair(20, "0.6"); pair(30, "0.0"); pair(40, "1.0")
        pair(1, ""); pair(3, "Numer"); pair(2, "NR"); pair(70, "0")
        pair(0, "ENDBLK"); pair(8, "0"); pair(0, "ENDSEC")
        pair(0, "SECTION"); pair(2, "ENTITIES")
        for i in range(features):
            x = rnd.uniform(7420000.0, 7580000.0)
            y = rnd.uniform(5500000.0, 6050000.0)
            w, h = rnd.uniform(8, 30), rnd.uniform(8, 20)
            corners = [(x, y), (x + w, y), (x + w, y + h), (x + w / 2, y + h * 1.3), (x, y + h)]
            pair(0, "LWPOLYLINE"); pair(8, "BUD"); pair(90, "5"); pair(70, "1")
            for cx, cy in corners:
                point(10, cx, cy)
            pair(0, "HATCH"); pair(8, "BUD_H"); point(10, 0, 0, 0.0); points -= 1
            pair(210, "0.0"); pair(220, "0.0"); pair(230, "1.0"); pair(2, "SOLID"); pair(70, "1"); pair(71, "0")
            pair(91, "1"); pair(92, "7"); pair(72, "0"); pair(73, "1"); pair(93, "5")
            for cx, cy in corners:
                point(10, cx, cy)
            pair(97, "0"); pair(75, "0"); pair(76, "1"); pair(98, "0")
            pair(0, "TEXT"); pair(8, "OPIS"); point(10, x + 2, y + 2, 0.0); pair(40, "2.5")
            pair(1, f"Bud. {i}"); pair(50, f"{rnd.uniform(0, 90):.8f}")
            pair(0, "INSERT"); pair(8, "ZNAKI"); pair(66, "1"); pair(2, "ZNAK"); point(10, x - 5, y - 5, 0.0)
            pair(50, "30.00000000")
            pair(0, "ATTRIB"); pair(8, "ZNAKI"); point(10, x - 4.4, y - 4.4, 0.0); pair(40, "1.0"); pair(1, str(i))
            pair(2, "NR"); pair(70, "0"); pair(50, "30.00000000")
            pair(0, "SEQEND"); pair(8, "ZNAKI")
            pair(0, "CIRCLE"); pair(8, "DRZEWA"); point(10, x - 10, y + 3, 0.0); pair(40, "1.5")
            pair(0, "ARC"); pair(8, "SKARPY"); point(10, x + 40, y, 0.0); pair(40, "6.0")
            pair(50, "10.00000000"); pair(51, "135.00000000")
            if len(out) > 10000:
                d.write("".join(out)); out.clear()
        pair(0, "ENDSEC"); pair(0, "EOF")
        d.write("".join(out))
    with open(os.path.join(folder, "plan_mixed.points"), "w") as f:
        f.write(f"{points}\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--lines", type=int, default=1_000_000)
    ap.add_argument("--dxf-lines", type=int, default=200_000)
    ap.add_argument("--dxf-features", type=int, default=20_000)
    ap.add_argument("--big-mb", type=int, default=0)
    a = ap.parse_args()
    os.makedirs(a.folder, exist_ok=True)

    with open(os.path.join(a.folder, "survey.txt"), "w", newline="") as s, \
         open(os.path.join(a.folder, "survey_cs2cs.txt"), "w", newline="") as c:
        for i, x, y, h, code in survey_lines(a.lines, 1):
            s.write(f"{i} {x:.3f} {y:.3f} {h:.2f} {code}\r\n")
            c.write(f"{x:.3f} {y:.3f} {h:.2f}\n")

    rnd = random.Random(2)
    with open(os.path.join(a.folder, "plan.dxf"), "w", newline="") as d:
        out = []
        def pair(code, value):
            out.append(f"{code}\r\n{value}\r\n")
        pair(0, "SECTION"); pair(2, "HEADER"); pair(9, "$ACADVER"); pair(1, "AC1009"); pair(0, "ENDSEC")
        pair(0, "SECTION"); pair(2, "ENTITIES")
        for i in range(a.dxf_lines):
            x = rnd.uniform(7420000.0, 7580000.0)
            y = rnd.uniform(5500000.0, 6050000.0)
            pair(0, "LINE"); pair(8, "0")
            pair(10, f"{x:.6f}"); pair(20, f"{y:.6f}"); pair(30, "0.0")
            pair(11, f"{x + rnd.uniform(-50, 50):.6f}"); pair(21, f"{y + rnd.uniform(-50, 50):.6f}"); pair(31, "0.0")
            if len(out) > 10000:
                d.write("".join(out)); out.clear()
        pair(0, "ENDSEC"); pair(0, "EOF")
        d.write("".join(out))

    write_mixed_plan(a.folder, a.dxf_features)

    if a.big_mb:
        target = a.big_mb * 1024 * 1024
        with open(os.path.join(a.folder, "survey.txt"), "rb") as s:
            block = s.read(8 * 1024 * 1024)
        block = block[: block.rfind(b"\n") + 1]
        with open(os.path.join(a.folder, "big.txt"), "wb") as b:
            written = 0
            while written < target:
                b.write(block)
                written += len(block)


if __name__ == "__main__":
    main()
