# Velmora Link: picking and view control in FreeCAD's 3D view. The view works
# in single precision: its camera sits on a 0.5 m grid at 7,500,000 m, and its
# own pixel-to-point mapping (getPoint) rounds to that grid. Points of the view
# are therefore computed with a local origin: the camera is moved to the origin
# for the moment of the computation, the view maps the pixel to a small offset
# (exact in single precision to far below a millimetre), and the offset is
# added to the camera's real position in double precision. A pick snaps to the
# nearest real vertex of the drawing within a few pixels (read in double
# precision from the document); elsewhere it gives that exact point.
import math

from PySide2 import QtCore, QtWidgets

import FreeCAD

# How far from the click, in pixels, a vertex or an element is taken.
SNAP_PIXELS = 15
# Pixels between the two screen points that measure the view's scale.
SCALE_PROBE_PIXELS = 100
# A zoom to a point keeps the view's height, or shows this many metres.
DEFAULT_VIEW_HEIGHT = 100.0
# A zoom to a window leaves this margin around it.
WINDOW_MARGIN = 1.1


def snap_points(elements):
    """(x, y, z) of every vertex, centre and insertion point of the elements."""
    points = []
    for _, kind, _, values, _, _ in elements:
        for i in range(0, len(values), 3):
            points.append((values[i], values[i + 1], values[i + 2]))
    return points


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def element_distance(element, x, y):
    _, kind, _, values, _, extra = element
    if kind in ("line", "wire"):
        pairs = [(values[i], values[i + 1]) for i in range(0, len(values), 3)]
        if kind == "wire" and extra:
            pairs.append(pairs[0])
        return min(segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in zip(pairs, pairs[1:]))
    if kind in ("circle", "arc"):
        return abs(math.hypot(x - values[0], y - values[1]) - extra[0])
    return math.hypot(x - values[0], y - values[1])


def nearest_vertex(elements, x, y, tolerance):
    best, best_distance = None, tolerance
    for point in snap_points(elements):
        distance = math.hypot(point[0] - x, point[1] - y)
        if distance <= best_distance:
            best, best_distance = point, distance
    return best


def nearest_element(elements, x, y, tolerance):
    best, best_distance = None, tolerance
    for element in elements:
        distance = element_distance(element, x, y)
        if distance <= best_distance:
            best, best_distance = element, distance
    return best


def extents(elements):
    xs, ys = [], []
    for _, kind, _, values, _, extra in elements:
        if kind in ("circle", "arc"):
            xs += [values[0] - extra[0], values[0] + extra[0]]
            ys += [values[1] - extra[0], values[1] + extra[0]]
        else:
            xs += values[0::3]
            ys += values[1::3]
    if not xs:
        return None
    return [min(xs), min(ys), max(xs), max(ys)]


class LocalOrigin(object):
    """While it lasts, the camera sits at the origin (same orientation, height and
    distance), so that the view's single-precision mapping works on small
    numbers; `base` is the camera's real position. The camera is put back before
    FreeCAD draws again."""

    def __init__(self, view):
        self.camera = view.getCameraNode()
        self.saved = tuple(self.camera.position.getValue())
        self.base = FreeCAD.Vector(self.saved[0], self.saved[1], 0.0)

    def __enter__(self):
        self.camera.position.setValue(0.0, 0.0, self.saved[2])
        return self

    def __exit__(self, *_):
        self.camera.position.setValue(*self.saved)
        return False


def view_point(view, position):
    """The document point (double precision) under a pixel of the view."""
    with LocalOrigin(view) as origin:
        offset = view.getPoint(position)
    return FreeCAD.Vector(origin.base.x + offset.x, origin.base.y + offset.y, offset.z)


def pixel_of(view, x, y, z):
    """The view's pixel (from its lower left) of a document point."""
    with LocalOrigin(view) as origin:
        return view.getPointOnScreen(FreeCAD.Vector(x - origin.base.x, y - origin.base.y, z))


def world_scale(view, position):
    """Document units per pixel around a screen position."""
    with LocalOrigin(view):
        a = view.getPoint(position)
        b = view.getPoint((position[0] + SCALE_PROBE_PIXELS, position[1]))
    return (a - b).Length / SCALE_PROBE_PIXELS


def gl_widget(label):
    """The widget the 3D view of a document draws in; its window is made the
    active one (the user sees the view Velmora works in)."""
    main = __import__("FreeCADGui").getMainWindow()
    area = main.findChild(QtWidgets.QMdiArea)
    windows = [w for w in (area.subWindowList() if area else [])
               if w.widget() is not None
               and w.widget().metaObject().className() == "Gui::View3DInventor"]
    chosen = [w for w in windows if w.widget().windowTitle().startswith(label + " :")]
    window = (chosen or windows or [None])[0]
    widgets = window.findChildren(QtWidgets.QOpenGLWidget) if window else []
    if not widgets:
        raise RuntimeError("no 3D view is shown")
    if area.activeSubWindow() is not window:
        area.setActiveSubWindow(window)
    return widgets[0]


def screen_point(view, label, x, y, z):
    """Screen pixel (of the X display) of a document point, for scripted clicks.
    The view counts device pixels from its lower left corner; Qt may scale
    widgets (high-DPI), so the factor is measured, not assumed."""
    px, py = pixel_of(view, x, y, z)
    width, height = view.getSize()
    widget = gl_widget(label)
    factor = float(width) / widget.width()
    corner = widget.mapToGlobal(QtCore.QPoint(0, 0))
    return [int(round(corner.x() * factor + px)), int(round(corner.y() * factor + height - py))]


def top_camera(cx, cy, cz, height):
    return ("#Inventor V2.1 ascii\n\nOrthographicCamera {\n"
            "  viewportMapping ADJUST_CAMERA\n"
            "  position %r %r %r\n"
            "  orientation 0 0 1 0\n"
            "  nearDistance 1\n  farDistance %r\n"
            "  aspectRatio 1\n  focalDistance %r\n"
            "  height %r\n}\n") % (cx, cy, cz + 2 * height + 1000.0, 4 * height + 2000.0,
                                   2 * height + 1000.0, height)


def view_height(view):
    try:
        camera = view.getCameraNode()
        return float(camera.height.getValue())
    except Exception:
        return DEFAULT_VIEW_HEIGHT


def zoom_to_point(view, x, y, z):
    if view.getCameraType() != "Orthographic":
        view.setCameraType("Orthographic")
    view.setCamera(top_camera(x, y, z, view_height(view)))


def zoom_to_window(view, x1, y1, x2, y2):
    if view.getCameraType() != "Orthographic":
        view.setCameraType("Orthographic")
    width, height = view.getSize()
    aspect = float(width) / height if height else 1.0
    span = max(abs(y2 - y1), abs(x2 - x1) / aspect, 1e-3) * WINDOW_MARGIN
    view.setCamera(top_camera((x1 + x2) / 2.0, (y1 + y2) / 2.0, 0.0, span))


class Interaction(QtCore.QObject):
    """One pick: waits for clicks in the 3D view, then resolves its deferred reply
    (None when cancelled by Escape, the right button or the time limit). The
    clicks are taken from Qt before the view's navigation sees them, so a click
    never selects or rotates anything while Velmora waits for it."""

    def __init__(self, kind, view, label, elements, prompt, seconds, done):
        QtCore.QObject.__init__(self)
        import VelmoraLinkServer
        self.kind = kind
        self.view = view
        self.elements = elements
        self.done = done
        self.corners = []
        self.deferred = VelmoraLinkServer.Deferred()
        self.finished = False
        self.widget = gl_widget(label)
        self.widget.installEventFilter(self)
        QtWidgets.QApplication.instance().installEventFilter(self)  # Escape anywhere
        self.timer = None
        if seconds and seconds > 0:
            self.timer = QtCore.QTimer(self)
            self.timer.setSingleShot(True)
            self.timer.timeout.connect(lambda: self.finish(None))
            self.timer.start(int(seconds * 1000))
        if prompt:
            __import__("FreeCADGui").getMainWindow().statusBar().showMessage(prompt)

    def eventFilter(self, watched, event):
        kind = event.type()
        if kind == QtCore.QEvent.KeyPress and event.key() == QtCore.Qt.Key_Escape:
            self.finish(None)
            return True
        if watched is not self.widget:
            return False
        if kind == QtCore.QEvent.MouseButtonPress:
            if event.button() == QtCore.Qt.RightButton:
                self.finish(None)
            elif event.button() == QtCore.Qt.LeftButton:
                self.click(event.pos())
            return True
        if kind in (QtCore.QEvent.MouseButtonRelease, QtCore.QEvent.MouseButtonDblClick):
            return True
        return False

    def view_position(self, local):
        """A widget position in the view's own pixels (device, from the lower left)."""
        width, height = self.view.getSize()
        factor = float(width) / self.widget.width()
        return (int(round(local.x() * factor)), int(round(height - local.y() * factor)))

    def click(self, local):
        position = self.view_position(local)
        raw = view_point(self.view, position)
        tolerance = SNAP_PIXELS * world_scale(self.view, position)
        if self.kind == "element":
            element = nearest_element(self.elements, raw.x, raw.y, tolerance)
            if element is None:
                return  # nothing there: the user clicks again
            point = nearest_vertex([element], raw.x, raw.y, tolerance) or (raw.x, raw.y, raw.z)
            self.finish([element[0], point[0], point[1], point[2]])
            return
        point = nearest_vertex(self.elements, raw.x, raw.y, tolerance) or (raw.x, raw.y, raw.z)
        if self.kind == "point":
            self.finish(list(point))
            return
        self.corners.append(point)
        if len(self.corners) == 2:
            a, b = self.corners
            self.finish([a[0], a[1], b[0], b[1]])

    def cancel(self):
        self.finish(None, notify=False)

    def finish(self, value, notify=True):
        if self.finished:
            return
        self.finished = True
        if self.timer is not None:
            self.timer.stop()
        self.widget.removeEventFilter(self)
        QtWidgets.QApplication.instance().removeEventFilter(self)
        __import__("FreeCADGui").getMainWindow().statusBar().clearMessage()
        self.done()
        if notify:
            self.deferred.resolve(value)
