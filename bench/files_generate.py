#!/usr/bin/env python3
"""Generates the inputs of files_bench.sh in one folder:
  survey.txt        N lines "number X Y height code" in 2000/7 (CR LF)
  survey_cs2cs.txt  the same points as "X Y height" for cs2cs
  plan.dxf          a DXF with M LINE entities in 2000/7 (CR LF)
  big.txt           (with --big-mb) a survey file of about that many megabytes
usage: files_generate.py <folder> [--lines N] [--dxf-lines M] [--big-mb S]"""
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--lines", type=int, default=1_000_000)
    ap.add_argument("--dxf-lines", type=int, default=200_000)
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
