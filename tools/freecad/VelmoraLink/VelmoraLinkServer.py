# Velmora Link: serves the CAD link protocol (docs/cad-link-protocol.md) inside
# FreeCAD's GUI thread, on the socket "ole.FreeCAD.Application" of the user's
# socket folder. Requests are answered one at a time per connection, in order;
# a pick defers its reply until the user has clicked.
import json
import os
import socket
import stat
import struct

from PySide2 import QtCore, QtNetwork, QtWidgets

import VelmoraLinkModel

PROTOCOL_VERSION = 1
ADDON_VERSION = 1
PROG_ID = "FreeCAD.Application"
SERVER_NAME = "Velmora Link %d" % ADDON_VERSION
MAX_LINE = 64 * 1024 * 1024
PROBE_MS = 500


def log(text):
    import FreeCAD
    FreeCAD.Console.PrintMessage("Velmora Link: %s\n" % text)


def warn(text):
    import FreeCAD
    FreeCAD.Console.PrintWarning("Velmora Link: %s\n" % text)


def socket_folder():
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if runtime:
        return os.path.join(runtime, "velmora-cad")
    return "/tmp/velmora-cad-%d" % os.getuid()


def check_folder(folder):
    """Empty text when the folder may be used, else why not."""
    try:
        info = os.lstat(folder)
    except OSError as error:
        return "cannot inspect %s: %s" % (folder, error.strerror)
    if not stat.S_ISDIR(info.st_mode):
        return "%s is not a directory" % folder
    if info.st_uid != os.getuid():
        return "%s belongs to another user" % folder
    if info.st_mode & 0o077:
        return "%s is open to other users" % folder
    return ""


def ensure_folder(folder):
    try:
        os.mkdir(folder, 0o700)
    except FileExistsError:
        pass
    except OSError as error:
        return "cannot create %s: %s" % (folder, error.strerror)
    return check_folder(folder)


def socket_path():
    safe = "".join("_" if c == "/" or ord(c) < 0x20 else c for c in PROG_ID)
    return os.path.join(socket_folder(), "ole." + safe)


def peer_uid(descriptor):
    """The user id of the process at the other end of a connected local socket."""
    duplicate = socket.fromfd(int(descriptor), socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        credentials = duplicate.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                           struct.calcsize("3i"))
    finally:
        duplicate.close()
    return struct.unpack("3i", credentials)[1]


def loading():
    import FreeCAD
    if FreeCAD.isRestoring():
        return True
    return any(getattr(d, "Restoring", False) for d in FreeCAD.listDocuments().values())


class RequestError(Exception):
    def __init__(self, code, message):
        Exception.__init__(self, message)
        self.code = code
        self.message = message


class Deferred(object):
    """A reply that comes later: the model calls resolve(value) or fail(code, text)."""

    def __init__(self):
        self.done = None

    def resolve(self, value):
        if self.done:
            self.done(True, value)

    def fail(self, code, message):
        if self.done:
            self.done(False, (code, message))


class Connection(QtCore.QObject):
    def __init__(self, server, socket_):
        QtCore.QObject.__init__(self, server)
        self.server = server
        self.socket = socket_
        self.buffer = b""
        self.greeted = False
        self.objects = {}
        self.ids = {}
        self.holds = {}
        self.next_ref = 1
        self.waiting = None  # the deferred reply being waited for
        self.closed = False
        socket_.readyRead.connect(self.on_ready_read)
        socket_.disconnected.connect(self.on_disconnected)

    # Object references of this connection. The same object keeps its id, and
    # each time it is handed out counts: it goes with the last release, as a
    # COM object does, so one holder's release never ends another's reference.
    def ref_of(self, obj):
        key = id(obj)
        if key not in self.ids:
            ref = "o%d" % self.next_ref
            self.next_ref += 1
            self.ids[key] = ref
            self.objects[ref] = obj
        ref = self.ids[key]
        self.holds[ref] = self.holds.get(ref, 0) + 1
        return ref

    def object_of(self, ref):
        if ref == "app":
            return self.server.application
        if ref not in self.objects:
            raise RequestError("bad-ref", "unknown reference %s" % ref)
        return self.objects[ref]

    def release(self, ref):
        self.holds[ref] = self.holds.get(ref, 0) - 1
        if self.holds[ref] > 0:
            return
        self.holds.pop(ref, None)
        obj = self.objects.pop(ref, None)
        if obj is not None:
            self.ids.pop(id(obj), None)

    def to_json(self, value):
        if isinstance(value, VelmoraLinkModel.Served):
            return {"ref": self.ref_of(value)}
        if isinstance(value, (list, tuple)):
            return [self.to_json(item) for item in value]
        return value

    def from_json(self, value):
        if isinstance(value, dict):
            if "ref" not in value:
                raise RequestError("bad-args", "an object that is not a reference")
            return self.object_of(value["ref"])
        if isinstance(value, list):
            return [self.from_json(item) for item in value]
        return value

    # Reading.
    def on_ready_read(self):
        self.buffer += bytes(self.socket.readAll())
        self.process()

    def process(self):
        while self.waiting is None and not self.closed:
            end = self.buffer.find(b"\n")
            if end < 0:
                if len(self.buffer) > MAX_LINE:
                    self.close()
                return
            line, self.buffer = self.buffer[:end], self.buffer[end + 1:]
            if line.strip():
                self.handle_line(line)

    def handle_line(self, line):
        try:
            request = json.loads(line.decode("utf-8"))
        except ValueError:
            self.close()  # a line that is not JSON ends the connection
            return
        request_id = request.get("id") if isinstance(request, dict) else None
        try:
            if not isinstance(request, dict) or not isinstance(request_id, int):
                raise RequestError("protocol", "a request without an integer id")
            value = self.dispatch(request)
        except RequestError as error:
            self.send_error(request_id, error.code, error.message)
            return
        except Exception as error:  # the model's own failure
            self.send_error(request_id, "failed", str(error) or error.__class__.__name__)
            return
        if isinstance(value, Deferred):
            self.waiting = value
            value.done = lambda ok, result: self.finish_deferred(request_id, value, ok, result)
            return
        self.send_value(request_id, value)

    def finish_deferred(self, request_id, deferred, ok, result):
        if self.waiting is not deferred:
            return
        self.waiting = None
        if ok:
            self.send_value(request_id, result)
        else:
            self.send_error(request_id, result[0], result[1])
        QtCore.QTimer.singleShot(0, self.process)

    def dispatch(self, request):
        op = request.get("op")
        if op == "hello":
            protocol = request.get("protocol")
            if protocol != PROTOCOL_VERSION:
                raise RequestError("protocol", "Velmora Link speaks protocol %d, the client %s"
                                   % (PROTOCOL_VERSION, protocol))
            self.greeted = True
            return {"protocol": PROTOCOL_VERSION, "server": SERVER_NAME, "name": PROG_ID,
                    "pid": os.getpid(), "addon": ADDON_VERSION}
        if not self.greeted:
            raise RequestError("protocol", "hello must come first")
        if op == "release":
            self.release(request.get("obj"))
            return None
        if op not in ("get", "set", "call"):
            raise RequestError("protocol", "unknown op %s" % op)
        name = request.get("name")
        if not isinstance(name, str):
            raise RequestError("protocol", "a request without a name")
        target = self.object_of(request.get("obj"))
        args = self.from_json(request.get("args", []))
        if not isinstance(args, list):
            raise RequestError("bad-args", "args must be an array")
        if QtWidgets.QApplication.activeModalWidget() is not None:
            raise RequestError("busy", "FreeCAD shows a dialog.")
        if loading():
            # FreeCAD lets events in while it reads a file: half a drawing is no answer.
            raise RequestError("busy", "FreeCAD is loading a drawing.")
        if op == "set":
            return target.set_member(name, self.from_json(request.get("value")), args)
        return self.to_json(target.member(op, name, args))

    # Writing.
    def send(self, message):
        if self.closed:
            return
        try:
            text = json.dumps(message, allow_nan=False, separators=(",", ":"))
        except ValueError:
            text = json.dumps({"id": message.get("id"), "ok": False,
                               "error": {"code": "failed", "message": "a value that is not a number"}})
        self.socket.write(text.encode("utf-8") + b"\n")
        self.socket.flush()

    def send_value(self, request_id, value):
        self.send({"id": request_id, "ok": True, "value": value})

    def send_error(self, request_id, code, message):
        self.send({"id": request_id, "ok": False, "error": {"code": code, "message": message}})

    def close(self):
        if not self.closed:
            self.closed = True
            self.socket.abort()

    def on_disconnected(self):
        self.closed = True
        if self.waiting is not None:
            self.server.application.cancel_interaction()
            self.waiting = None
        self.objects.clear()
        self.ids.clear()
        self.holds.clear()
        self.server.forget(self)
        self.socket.deleteLater()


class LinkServer(QtCore.QObject):
    def __init__(self, parent=None):
        QtCore.QObject.__init__(self, parent)
        self.application = VelmoraLinkModel.Application(ADDON_VERSION)
        self.server = None
        self.connections = []
        self.path = ""

    def start(self):
        """Empty text when serving, else why not (also written to FreeCAD's report view)."""
        folder = socket_folder()
        refusal = ensure_folder(folder)
        if refusal:
            warn("not serving: " + refusal)
            return refusal
        self.path = socket_path()
        if os.path.lexists(self.path):
            info = os.lstat(self.path)
            if info.st_uid != os.getuid() or not stat.S_ISSOCK(info.st_mode):
                refusal = "%s is not a socket of this user" % self.path
                warn("not serving: " + refusal)
                return refusal
            probe = QtNetwork.QLocalSocket()
            probe.connectToServer(self.path)
            answered = probe.waitForConnected(PROBE_MS)
            probe.abort()
            if answered:
                refusal = "another FreeCAD already serves %s" % self.path
                warn(refusal)
                return refusal
            os.unlink(self.path)  # stale: nothing answers there
        self.server = QtNetwork.QLocalServer(self)
        self.server.setSocketOptions(QtNetwork.QLocalServer.UserAccessOption)
        if not self.server.listen(self.path):
            refusal = "cannot listen on %s: %s" % (self.path, self.server.errorString())
            warn(refusal)
            self.server = None
            return refusal
        self.server.newConnection.connect(self.on_new_connection)
        log("serving %s" % self.path)
        return ""

    def stop(self):
        for connection in list(self.connections):
            connection.close()
        if self.server is not None:
            self.server.close()
            self.server = None

    def on_new_connection(self):
        while self.server is not None and self.server.hasPendingConnections():
            incoming = self.server.nextPendingConnection()
            try:
                same_user = peer_uid(incoming.socketDescriptor()) == os.getuid()
            except OSError:
                same_user = False
            if not same_user:
                warn("refused a connection of another user")
                incoming.abort()
                incoming.deleteLater()
                continue
            self.connections.append(Connection(self, incoming))

    def forget(self, connection):
        if connection in self.connections:
            self.connections.remove(connection)


_server = None


def start():
    """Starts the one server of this FreeCAD (again after stop())."""
    global _server
    if _server is not None and _server.server is not None:
        return ""
    _server = LinkServer(QtWidgets.QApplication.instance())
    return _server.start()


def stop():
    global _server
    if _server is not None:
        _server.stop()
        _server = None
