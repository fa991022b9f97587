#!/usr/bin/env python3
"""FreeCAD with Velmora Link: start-up time and elements per second.

  xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/freecad_bench.py [wires]

Writes a drawing with the given number of extra wires (default 5000) with
freecadcmd, starts FreeCAD with the add-on in a home of its own, and measures
the time until the link answers hello, then Elements() and UpdateElements()
of every element over the socket (the median of three runs each). Then the
same drawing through freecadcmd as the list of drawings runs it (the add-on's
VelmoraLinkBatch.py over standard input and output): time to the first
answer, open and list, update and save.
"""
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ADDON = os.path.join(ROOT, "tools", "freecad", "VelmoraLink")
SCRIPTS = os.path.join(ROOT, "tests", "data", "freecad")


class Link(object):
    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX)
        self.socket.connect(path)
        self.file = self.socket.makefile("rwb")
        self.next = 0

    def request(self, **fields):
        self.next += 1
        fields["id"] = self.next
        self.file.write((json.dumps(fields) + "\n").encode())
        self.file.flush()
        reply = json.loads(self.file.readline())
        if not reply["ok"]:
            raise RuntimeError(reply["error"])
        return reply["value"]


def batch(drawing, env):
    """The list of drawings' route: one freecadcmd, requests on its standard input."""
    script = os.path.join(os.path.dirname(drawing), "batch.py")
    with open(script, "w") as out:
        out.write("import os, sys\nsys.path.insert(0, %r)\nimport VelmoraLinkBatch\n"
                  "VelmoraLinkBatch.run([%r])\n" % (ADDON, drawing))
    start = time.monotonic()
    cmd = subprocess.Popen(["freecadcmd", script], env=env, stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def request(**fields):
        cmd.stdin.write((json.dumps(fields) + "\n").encode())
        cmd.stdin.flush()
        while True:
            line = cmd.stdout.readline()
            if not line:
                raise RuntimeError("freecadcmd ended")
            if line.startswith(b"velmora-batch "):
                reply = json.loads(line[len(b"velmora-batch "):])
                if not reply["ok"]:
                    raise RuntimeError(reply["error"])
                return reply

    try:
        request(op="hello")
        print("freecadcmd answering after %.2f s" % (time.monotonic() - start))
        t = time.monotonic()
        elements = request(op="open", file=0)["elements"]
        opened = time.monotonic() - t
        for e in elements:
            e[3] = [v + 0.001 for v in e[3]]
        t = time.monotonic()
        request(op="update", elements=elements)
        saved = time.monotonic() - t
        n = len(elements)
        print("freecadcmd, %d elements: open and list %.2f s (%.0f elements/s), update and save "
              "%.2f s (%.0f elements/s)" % (n, opened, n / opened, saved, n / saved))
    finally:
        cmd.stdin.close()
        cmd.wait(30)


def main():
    wires = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    scratch = tempfile.mkdtemp(prefix="velmora-freecad-bench-")
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "run")
    os.makedirs(os.path.join(home, ".local", "share", "FreeCAD", "Mod"))
    os.makedirs(runtime, mode=0o700)
    shutil.copytree(ADDON, os.path.join(home, ".local", "share", "FreeCAD", "Mod", "VelmoraLink"))
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QTWEBENGINE_DISABLE_SANDBOX="1",
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"))
    drawing = os.path.join(scratch, "bench.FCStd")
    subprocess.run(["freecadcmd", os.path.join(SCRIPTS, "make_drawing.py")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(env, VELMORA_FC_OUT=drawing, VELMORA_FC_EXTRA=str(wires)))
    path = os.path.join(runtime, "velmora-cad", "ole.FreeCAD.Application")
    start = time.monotonic()
    gui = subprocess.Popen(["freecad", drawing], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        link = None
        while link is None and time.monotonic() - start < 120:
            try:
                link = Link(path)
                link.request(op="hello", protocol=1, client="bench")
            except OSError:
                link = None
                time.sleep(0.05)
        print("FreeCAD serving after %.2f s" % (time.monotonic() - start))
        doc = None
        while doc is None:  # FreeCAD serves once its window is up, then loads the drawing
            try:
                doc = link.request(op="get", obj="app", name="ActiveDocument")["ref"]
            except RuntimeError:
                time.sleep(0.05)
        print("Drawing open after %.2f s" % (time.monotonic() - start))
        listing, updating = [], []
        for _ in range(3):
            t = time.monotonic()
            elements = link.request(op="call", obj=doc, name="Elements", args=[])
            listing.append(time.monotonic() - t)
            for e in elements:
                e[3] = [v + 0.001 for v in e[3]]
            t = time.monotonic()
            link.request(op="call", obj=doc, name="UpdateElements", args=[elements])
            updating.append(time.monotonic() - t)
        n = len(elements)
        print("%d elements: list %.0f elements/s, update %.0f elements/s"
              % (n, n / statistics.median(listing), n / statistics.median(updating)))
    finally:
        gui.kill()
        gui.wait()
    try:
        batch(drawing, env)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
