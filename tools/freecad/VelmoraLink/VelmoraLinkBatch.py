# Velmora Link without FreeCAD's window: freecadcmd runs a short script that
# Velmora writes (it names the drawings of the list, nothing else) and that
# calls run(). Velmora then sends one request a line on standard input and
# reads one answer a line on standard output; FreeCAD writes its own lines
# there too, so an answer starts with ANSWER_MARK on a line of its own.
#
# Requests and answers (JSON):
#   {"op": "hello"}                  {"ok": true, "protocol": 1, "addon": 1, "files": N, "freecad": "0.20.2"}
#   {"op": "open", "file": i}        {"ok": true, "elements": [...]} (drawing i of the list)
#   {"op": "update", "elements": [...]}
#                                    {"ok": true, "count": n}: written as VelmoraLinkModel
#                                    checks them, saved through a companion file, closed
#   {"op": "close"}                  {"ok": true}: closed unsaved
#   {"op": "quit"}                   the script ends (as it does at the end of its input)
# A failure answers {"ok": false, "error": "..."}; a failed update or save leaves
# the drawing's file as it was and closes the drawing.
#
# FreeCAD takes a backslash in a file name for a folder separator (and resolves
# links before it writes), so it never sees the real names: it opens a drawing
# through a link of a plain name in a private folder, and writes it there;
# Python copies that into the companion beside the file and renames it over.
import json
import os
import shutil
import sys
import tempfile

import FreeCAD

import VelmoraLinkModel

PROTOCOL_VERSION = 1
ADDON_VERSION = 1
ANSWER_MARK = b"velmora-batch "


def answer(value):
    text = json.dumps(value, allow_nan=False, separators=(",", ":")).encode("utf-8")
    # A line of its own even after a line FreeCAD left unfinished.
    data = b"\n" + ANSWER_MARK + text + b"\n"
    while data:
        data = data[os.write(1, data):]


def failure(text):
    return {"ok": False, "error": text}


class Batch(object):
    def __init__(self, files):
        self.files = files
        self.document = None
        self.path = None
        self.scratch = tempfile.mkdtemp(prefix="velmora-batch-")

    def end(self):
        self.close()
        shutil.rmtree(self.scratch, ignore_errors=True)  # links and copies only

    def save(self, document, path):
        written = os.path.join(self.scratch, "saved.FCStd")
        companion = path + VelmoraLinkModel.COMPANION_SUFFIX + ".FCStd"
        try:
            document.saveCopy(written)
            with open(written, "rb") as source, open(companion, "wb") as target:
                shutil.copyfileobj(source, target)
                target.flush()
                os.fsync(target.fileno())
            os.chmod(companion, os.stat(path).st_mode & 0o7777)  # the file keeps its mode
            os.replace(companion, path)
        except Exception as error:
            if os.path.lexists(companion):
                os.unlink(companion)
            raise RuntimeError("cannot save %s: %s" % (path, error))
        finally:
            if os.path.lexists(written):
                os.unlink(written)

    def close(self):
        if self.document is not None:
            try:
                FreeCAD.closeDocument(self.document.Name)
            except Exception:
                pass
            self.document = None

    def open(self, index):
        self.close()
        if not isinstance(index, int) or isinstance(index, bool) or not 0 <= index < len(self.files):
            return failure("no drawing %r in the list" % (index,))
        path = self.files[index]
        if not os.path.isfile(path):
            return failure("no file %s" % path)
        if not path.lower().endswith(".fcstd"):
            return failure("%s is not a FreeCAD drawing (FCStd)" % path)
        link = os.path.join(self.scratch, "drawing.FCStd")
        try:
            if os.path.lexists(link):
                os.unlink(link)
            os.symlink(os.path.abspath(path), link)
            self.document = FreeCAD.openDocument(link)
            self.path = path
        except Exception as error:
            self.document = None
            return failure("FreeCAD cannot open %s: %s" % (path, error))
        if self.document is None:
            return failure("FreeCAD cannot open %s" % path)
        return {"ok": True, "elements": VelmoraLinkModel.drawing_elements(self.document)}

    def update(self, records):
        document = self.document
        if document is None:
            return failure("no drawing is open")
        try:
            if not isinstance(records, list):
                raise ValueError("update takes an array of elements")
            checked = [VelmoraLinkModel.check_update(document, record) for record in records]
            for update in checked:
                VelmoraLinkModel.apply_update(*update)
            document.recompute()
            self.save(document, self.path)
            return {"ok": True, "count": len(checked)}
        except Exception as error:
            return failure(getattr(error, "message", None) or str(error) or error.__class__.__name__)
        finally:
            self.close()

    def handle(self, request):
        op = request.get("op") if isinstance(request, dict) else None
        if op == "hello":
            return {"ok": True, "protocol": PROTOCOL_VERSION, "addon": ADDON_VERSION,
                    "files": len(self.files), "freecad": ".".join(FreeCAD.Version()[0:3])}
        if op == "open":
            return self.open(request.get("file"))
        if op == "update":
            return self.update(request.get("elements"))
        if op == "close":
            self.close()
            return {"ok": True}
        return failure("unknown request %r" % (op,))


def run(files):
    batch = Batch(list(files))
    stream = sys.stdin.buffer
    while True:
        line = stream.readline()
        if not line:
            break
        if not line.strip():
            continue
        try:
            request = json.loads(line.decode("utf-8"))
        except ValueError:
            answer(failure("a request that is not JSON"))
            continue
        if isinstance(request, dict) and request.get("op") == "quit":
            break
        answer(batch.handle(request))
    batch.end()
