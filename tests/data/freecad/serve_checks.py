# Run by freecadcmd: where the add-on ($VELMORA_FC_ADDON) refuses to serve its
# socket and where it takes a stale one over, each in a runtime folder of its
# own below $VELMORA_FC_SCRATCH; the answers of start() as JSON into
# $VELMORA_FC_JSON ({case: refusal text, "" when serving}).
import json
import os
import socket
import sys

from PySide2 import QtCore

sys.path.insert(0, os.environ["VELMORA_FC_ADDON"])
import VelmoraLinkServer  # noqa: E402

application = QtCore.QCoreApplication.instance() or QtCore.QCoreApplication([])
scratch = os.environ["VELMORA_FC_SCRATCH"]
results = {}


def runtime(case, mode=0o700):
    folder = os.path.join(scratch, case)
    os.makedirs(os.path.join(folder, "velmora-cad"), mode=0o700)
    os.chmod(os.path.join(folder, "velmora-cad"), mode)
    os.environ["XDG_RUNTIME_DIR"] = folder
    return VelmoraLinkServer.socket_path()


def bound_socket(path):
    """A socket file that nothing listens on any more (a FreeCAD that was killed)."""
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    s.close()


def attempt(case):
    server = VelmoraLinkServer.LinkServer()
    results[case] = server.start()
    server.stop()


runtime("open-folder", 0o755)
attempt("open-folder")

with open(runtime("plain-file"), "w") as out:
    out.write("not a socket")
attempt("plain-file")

if os.geteuid() == 0:  # only root can hand a socket to another user
    path = runtime("other-user")
    bound_socket(path)
    os.chown(path, 65534, 65534)
    attempt("other-user")

bound_socket(runtime("stale"))
attempt("stale")

with open(os.environ["VELMORA_FC_JSON"], "w") as out:
    json.dump(results, out)
