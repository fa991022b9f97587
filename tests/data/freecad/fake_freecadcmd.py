#!/usr/bin/env python3
# Stands in for freecadcmd in the FreeCAD list's tests: speaks the batch
# protocol of VelmoraLinkBatch.py over standard input and output with one
# small drawing per file, and misbehaves as $VELMORA_FAKE_FC asks:
#   addon=N        answers hello with add-on version N
#   silent         never answers
#   refuse=I       drawing I does not open
#   die=I          ends while opening drawing I
#   nosave=I       the save of drawing I fails
#   slow=I         takes a minute to open drawing I
# Every update is appended as one JSON line to $VELMORA_FAKE_FC_LOG.
import json
import os
import sys
import time

faults = dict(item.partition("=")[::2] for item in os.environ.get("VELMORA_FAKE_FC", "").split(",") if item)
log_path = os.environ.get("VELMORA_FAKE_FC_LOG", "")


def answer(value):
    # FreeCAD's own output comes between, on lines of its own and unfinished.
    sys.stdout.write("FreeCAD 0.20.2, Libs: 0.20.2R\nunfinished")
    sys.stdout.write("\nvelmora-batch " + json.dumps(value) + "\n")
    sys.stdout.flush()


def elements(index):
    return [["Line", "line", "Line", [7500000.125 + index, 5600000.5, 0, 7500100.25, 5600050.75, 0], 0, None],
            ["Text", "text", "Text", [7500010.0, 5600010.0, 0], 30.0, "Działka"]]


current = None
for line in sys.stdin:
    if "silent" in faults:
        continue
    request = json.loads(line)
    op = request["op"]
    if op == "hello":
        answer({"ok": True, "protocol": 1, "addon": int(faults.get("addon", 1)), "files": 0})
    elif op == "open":
        current = request["file"]
        if faults.get("die") == str(current):
            sys.exit(3)
        if faults.get("slow") == str(current):
            time.sleep(60)
        if faults.get("refuse") == str(current):
            answer({"ok": False, "error": "FreeCAD cannot open it"})
        else:
            answer({"ok": True, "elements": elements(current)})
    elif op == "update":
        if faults.get("nosave") == str(current):
            answer({"ok": False, "error": "cannot save"})
            continue
        if log_path:
            with open(log_path, "a") as log:
                log.write(json.dumps({"file": current, "elements": request["elements"]}) + "\n")
        answer({"ok": True, "count": len(request["elements"])})
    elif op == "close":
        answer({"ok": True})
    elif op == "quit":
        break
