# Velmora Link: the object model served to Velmora. The application object
# ("app"), its documents, and a document's 2D elements read and written with
# full double precision: coordinates never pass through FreeCAD's view (single
# precision) or its DXF export (six significant digits).
#
# An element travels as [name, kind, label, points, angle, extra]:
#   points  flat [x, y, z, x, y, z, ...] in document coordinates
#   angle   rotation about the z axis in degrees (texts, blocks, circles, arcs)
#   extra   line: null; wire: closed (bool); circle: [radius];
#           arc: [radius, start angle, end angle] (degrees, document axes);
#           point: null; text: the text; block: [scale, linked object name]
# Points per kind: line 2, wire 2 or more, circle 1 (centre), arc 3 (centre,
# start, end; an update may give the centre alone: the ends follow from the
# angles), point, text and block 1 (position).
import math
import os

import FreeCAD

import VelmoraLinkPick

TRANSACTION_NAME = "Velmora"
COMPANION_SUFFIX = ".velmora-saving"


class Served(object):
    """An object reachable over the link. Members are matched without regard to
    case: get_<name> for properties, call_<name> for methods."""

    def member(self, op, name, args):
        import VelmoraLinkServer
        prefix = "get_" if op == "get" else "call_"
        function = self._find(prefix, name)
        if function is None and op == "call":
            function = self._find("get_", name)  # a property read through call
        if function is None:
            raise VelmoraLinkServer.RequestError("no-member", "no member %s" % name)
        try:
            return function(*args)
        except TypeError as error:
            raise VelmoraLinkServer.RequestError("bad-args", "%s: %s" % (name, error))

    def set_member(self, name, value, args):
        import VelmoraLinkServer
        function = self._find("set_", name)
        if function is None:
            raise VelmoraLinkServer.RequestError("no-member", "no writable property %s" % name)
        return function(value, *args)

    def _find(self, prefix, name):
        wanted = (prefix + name).lower()
        for attribute in dir(self):
            if attribute.lower() == wanted:
                return getattr(self, attribute)
        return None


def failed(message):
    import VelmoraLinkServer
    return VelmoraLinkServer.RequestError("failed", message)


def bad_args(message):
    import VelmoraLinkServer
    return VelmoraLinkServer.RequestError("bad-args", message)


def value_of(quantity):
    return float(getattr(quantity, "Value", quantity))


def z_angle(rotation):
    """Rotation about the z axis in degrees, from where the x axis goes."""
    x = rotation.multVec(FreeCAD.Vector(1, 0, 0))
    return math.degrees(math.atan2(x.y, x.x))


def z_rotation(degrees):
    return FreeCAD.Rotation(FreeCAD.Vector(0, 0, 1), degrees)


def flat(points):
    values = []
    for p in points:
        values += [p.x, p.y, p.z]
    return values


def vectors(values):
    return [FreeCAD.Vector(values[i], values[i + 1], values[i + 2])
            for i in range(0, len(values), 3)]


def proxy_type(obj):
    return getattr(getattr(obj, "Proxy", None), "Type", None)


def classify(obj):
    """The element kind of a document object, None when it is not a 2D element."""
    type_id = obj.TypeId
    kind = proxy_type(obj)
    if type_id == "Part::Line":
        return "line"
    if type_id == "Part::Circle":
        full = abs(value_of(obj.Angle2) - value_of(obj.Angle1)) % 360 == 0
        return "circle" if full else "arc"
    if type_id == "Part::Vertex" or kind == "Point":
        return "point"
    if kind == "Wire":
        return "wire"
    if kind == "Circle":
        full = abs(value_of(obj.LastAngle) - value_of(obj.FirstAngle)) % 360 == 0
        return "circle" if full else "arc"
    if kind in ("Text", "DraftText") or type_id == "App::Annotation":
        return "text"
    if type_id == "App::Link":
        return "block"
    if type_id == "Part::Feature" and not kind:
        return shape_kind(obj.Shape)
    return None


def shape_kind(shape):
    """Plain shapes, as imported drawings hold them."""
    edges = shape.Edges
    if not edges:
        return "point" if len(shape.Vertexes) == 1 else None
    if len(edges) == 1 and edges[0].Curve.TypeId == "Part::GeomCircle":
        return "circle" if edges[0].isClosed() else "arc"
    if all(e.Curve.TypeId in ("Part::GeomLine", "Part::GeomLineSegment") for e in edges):
        if len(shape.Wires) == 1 and len(shape.Wires[0].Edges) == len(edges):
            return "line" if len(edges) == 1 else "wire"
    return None


def circle_record(centre, radius, rotation_angle, first, last):
    """Centre, radius and local angles (degrees) as an element's points and extra."""
    if (last - first) % 360 == 0:
        return [centre.x, centre.y, centre.z], [radius]
    start = math.radians(rotation_angle + first)
    end = math.radians(rotation_angle + last)
    points = [centre.x, centre.y, centre.z,
              centre.x + radius * math.cos(start), centre.y + radius * math.sin(start), centre.z,
              centre.x + radius * math.cos(end), centre.y + radius * math.sin(end), centre.z]
    return points, [radius, rotation_angle + first, rotation_angle + last]


def element_of(obj, kind):
    """[name, kind, label, points, angle, extra] of a classified object."""
    placement = obj.Placement
    angle = 0.0
    extra = None
    type_id = obj.TypeId
    if kind == "line" and type_id == "Part::Line":
        ends = [FreeCAD.Vector(value_of(obj.X1), value_of(obj.Y1), value_of(obj.Z1)),
                FreeCAD.Vector(value_of(obj.X2), value_of(obj.Y2), value_of(obj.Z2))]
        points = flat(placement.multVec(p) for p in ends)
    elif kind in ("line", "wire") and type_id == "Part::Feature":
        wire = obj.Shape.Wires[0]
        points = flat(v.Point for v in wire.OrderedVertexes)
        if kind == "wire":
            extra = wire.isClosed()
    elif kind == "wire":
        points = flat(placement.multVec(p) for p in obj.Points)
        extra = bool(obj.Closed)
    elif kind in ("circle", "arc") and type_id == "Part::Feature":
        edge = obj.Shape.Edges[0]
        curve = edge.Curve
        angle = z_angle(placement.Rotation)
        centre = curve.Center
        x_axis = curve.XAxis if hasattr(curve, "XAxis") else FreeCAD.Vector(1, 0, 0)
        base = math.degrees(math.atan2(x_axis.y, x_axis.x))
        if curve.Axis.z < 0:
            first, last = base - math.degrees(edge.LastParameter), base - math.degrees(edge.FirstParameter)
        else:
            first, last = base + math.degrees(edge.FirstParameter), base + math.degrees(edge.LastParameter)
        points, extra = circle_record(centre, curve.Radius, 0.0, first, last)
    elif kind in ("circle", "arc"):
        if type_id == "Part::Circle":
            first, last = value_of(obj.Angle1), value_of(obj.Angle2)
        else:
            first, last = value_of(obj.FirstAngle), value_of(obj.LastAngle)
            if first == last:
                first, last = 0.0, 360.0
        angle = z_angle(placement.Rotation)
        points, extra = circle_record(placement.Base, value_of(obj.Radius), angle, first, last)
    elif kind == "point":
        if type_id == "Part::Vertex":
            p = placement.multVec(FreeCAD.Vector(value_of(obj.X), value_of(obj.Y), value_of(obj.Z)))
        elif type_id == "Part::Feature":
            p = obj.Shape.Vertexes[0].Point
        else:
            p = placement.Base
        points = [p.x, p.y, p.z]
    elif kind == "text":
        if type_id == "App::Annotation":
            p = obj.Position
            extra = "\n".join(obj.LabelText)
        else:
            p = placement.Base
            angle = z_angle(placement.Rotation)
            extra = "\n".join(obj.Text)
        points = [p.x, p.y, p.z]
    else:  # block
        p = placement.Base
        angle = z_angle(placement.Rotation)
        linked = obj.LinkedObject
        scale = float(getattr(obj, "Scale", 1.0))
        extra = [scale, linked.Name if linked is not None else ""]
        points = [p.x, p.y, p.z]
    return [obj.Name, kind, obj.Label, points, angle, extra]


def block_definitions(document):
    """Objects that links show: block definitions, not elements of the drawing."""
    names = set()
    for obj in document.Objects:
        if obj.TypeId == "App::Link" and obj.LinkedObject is not None:
            names.add(obj.LinkedObject.Name)
    return names


def drawing_elements(document):
    hidden = block_definitions(document)
    result = []
    for obj in document.Objects:
        if obj.Name in hidden:
            continue
        kind = classify(obj)
        if kind is not None:
            result.append(element_of(obj, kind))
    return result


def finite_numbers(values):
    return isinstance(values, list) and all(
        isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)
        for v in values)


def check_update(document, record):
    """The object and its checked values, or bad-args naming the element."""
    if not isinstance(record, list) or len(record) != 6:
        raise bad_args("an element is [name, kind, label, points, angle, extra]")
    name, kind, _, points, angle, extra = record
    obj = document.getObject(name) if isinstance(name, str) else None
    if obj is None:
        raise bad_args("no element %s in %s" % (name, document.Name))
    actual = classify(obj)
    if actual != kind:
        raise bad_args("element %s is a %s, not a %s" % (name, actual, kind))
    if not finite_numbers(points) or len(points) % 3 != 0 or not finite_numbers([angle]):
        raise bad_args("element %s: points and angle must be finite numbers" % name)
    if kind == "wire":
        if len(points) < 6:
            raise bad_args("element %s: a wire needs two points or more" % name)
    elif kind == "line" and len(points) != 6:
        raise bad_args("element %s: a line has two points" % name)
    elif kind == "arc" and len(points) not in (3, 9):
        raise bad_args("element %s: an arc has its centre (and ends)" % name)
    elif kind not in ("line", "arc") and len(points) != 3:
        raise bad_args("element %s: a %s has one point" % (name, kind))
    if kind in ("circle", "arc"):
        wanted = 1 if kind == "circle" else 3  # radius, and an arc's two angles
        if not finite_numbers(extra) or len(extra) != wanted or extra[0] <= 0:
            raise bad_args("element %s: radius (and angles) expected" % name)
    if kind == "block" and extra is not None:
        if not isinstance(extra, list) or not extra or not finite_numbers(extra[:1]) or extra[0] == 0:
            raise bad_args("element %s: [scale, name] expected" % name)
    return obj, kind, vectors(points), float(angle), extra


def apply_update(obj, kind, points, angle, extra):
    import Part
    type_id = obj.TypeId
    placement = obj.Placement
    inverse = placement.inverse()
    if type_id == "Part::Feature":
        # A plain shape is rebuilt in document coordinates.
        if kind == "line":
            shape = Part.LineSegment(points[0], points[1]).toShape()
        elif kind == "wire":
            ring = points + ([points[0]] if obj.Shape.Wires[0].isClosed() else [])
            shape = Part.makePolygon(ring)
        elif kind == "circle":
            shape = Part.makeCircle(extra[0], points[0], FreeCAD.Vector(0, 0, 1))
        elif kind == "arc":
            shape = Part.makeCircle(extra[0], points[0], FreeCAD.Vector(0, 0, 1), extra[1], extra[2])
        else:
            shape = Part.Vertex(points[0])
        obj.Placement = FreeCAD.Placement()
        obj.Shape = shape
    elif kind == "line":
        a, b = inverse.multVec(points[0]), inverse.multVec(points[1])
        obj.X1, obj.Y1, obj.Z1, obj.X2, obj.Y2, obj.Z2 = a.x, a.y, a.z, b.x, b.y, b.z
    elif kind == "wire":
        obj.Points = [inverse.multVec(p) for p in points]
    elif kind in ("circle", "arc"):
        obj.Placement = FreeCAD.Placement(points[0], z_rotation(angle))
        obj.Radius = extra[0]
        if kind == "arc":
            first, last = extra[1] - angle, extra[2] - angle
            if type_id == "Part::Circle":
                obj.Angle1, obj.Angle2 = first, last
            else:
                obj.FirstAngle, obj.LastAngle = first, last
    elif kind == "point":
        p = points[0]
        if type_id == "Part::Vertex":
            local = inverse.multVec(p)
            obj.X, obj.Y, obj.Z = local.x, local.y, local.z
        else:
            obj.X, obj.Y, obj.Z = p.x, p.y, p.z
            obj.Placement = FreeCAD.Placement(p, placement.Rotation)
    elif kind == "text":
        if type_id == "App::Annotation":
            obj.Position = points[0]
        else:
            obj.Placement = FreeCAD.Placement(points[0], z_rotation(angle))
    else:  # block
        obj.Placement = FreeCAD.Placement(points[0], z_rotation(angle))
        if extra is not None and hasattr(obj, "Scale"):
            obj.Scale = float(extra[0])


class Document(Served):
    def __init__(self, application, name):
        self.application = application
        self.name = name

    def document(self):
        document = FreeCAD.listDocuments().get(self.name)
        if document is None:
            raise failed("the drawing %s is no longer open in FreeCAD" % self.name)
        return document

    def get_Name(self):
        return self.document().Name

    def get_Label(self):
        return self.document().Label

    def get_FullName(self):
        return self.document().FileName

    def call_Activate(self):
        import FreeCADGui
        FreeCAD.setActiveDocument(self.document().Name)
        FreeCADGui.ActiveDocument = FreeCADGui.getDocument(self.name)
        return None

    def call_Elements(self):
        return drawing_elements(self.document())

    def get_Extents(self):
        return VelmoraLinkPick.extents(drawing_elements(self.document()))

    def call_UpdateElements(self, records):
        """Writes points and placements of many elements as one undo step."""
        document = self.document()
        if not isinstance(records, list):
            raise bad_args("UpdateElements takes an array of elements")
        checked = [check_update(document, record) for record in records]
        if document.UndoMode == 0:
            document.UndoMode = 1
        document.openTransaction(TRANSACTION_NAME)
        try:
            for update in checked:
                apply_update(*update)
            document.recompute()
        except Exception:
            document.abortTransaction()
            raise
        document.commitTransaction()
        return len(checked)

    def call_Undo(self):
        self.document().undo()
        return None

    def call_Save(self):
        document = self.document()
        if not document.FileName:
            raise failed("the drawing %s has no file yet" % document.Name)
        self.save_to(document, document.FileName)
        return None

    def call_SaveCopy(self, path):
        self.save_to(self.document(), path)
        return None

    @staticmethod
    def save_to(document, path):
        # A companion first, then one rename: a failed save never leaves half a drawing.
        companion = path + COMPANION_SUFFIX + ".FCStd"
        try:
            document.saveCopy(companion)
            if os.path.exists(path):
                os.chmod(companion, os.stat(path).st_mode & 0o7777)  # the file keeps its mode
            os.replace(companion, path)
        except Exception as error:
            if os.path.exists(companion):
                os.unlink(companion)
            raise failed("cannot save %s: %s" % (path, error))

    def call_Close(self):
        FreeCAD.closeDocument(self.document().Name)
        return None

    def call_ZoomToPoint(self, x, y, z=0.0):
        VelmoraLinkPick.zoom_to_point(self.view(), x, y, z)
        return 1

    def call_ZoomToWindow(self, x1, y1, x2, y2):
        VelmoraLinkPick.zoom_to_window(self.view(), x1, y1, x2, y2)
        return 1

    def call_ScreenPoint(self, x, y, z=0.0):
        return VelmoraLinkPick.screen_point(self.view(), self.document().Label, x, y, z)

    def call_PickPoint(self, prompt="", seconds=0):
        return self.application.interact("point", self, prompt, seconds)

    def call_PickRectangle(self, prompt="", seconds=0):
        return self.application.interact("rectangle", self, prompt, seconds)

    def call_PickElement(self, prompt="", seconds=0):
        return self.application.interact("element", self, prompt, seconds)

    def view(self):
        import FreeCADGui
        gui_document = FreeCADGui.getDocument(self.document().Name)
        view = gui_document.ActiveView if gui_document else None
        if view is None or not hasattr(view, "getPoint"):
            raise failed("the drawing %s has no 3D view" % self.name)
        return view


class Application(Served):
    def __init__(self, addon_version):
        self.addon_version = addon_version
        self.documents = {}
        self.interaction = None

    def wrap(self, document):
        if document.Name not in self.documents:
            self.documents[document.Name] = Document(self, document.Name)
        return self.documents[document.Name]

    def get_Name(self):
        return "FreeCAD"

    def get_Version(self):
        return ".".join(FreeCAD.Version()[0:3])

    def get_AddonVersion(self):
        return self.addon_version

    def get_FullName(self):
        import sys
        return sys.executable

    def get_Caption(self):
        import FreeCADGui
        return FreeCADGui.getMainWindow().windowTitle()

    def get_ActiveDocument(self):
        document = FreeCAD.ActiveDocument
        if document is None:
            raise failed("no drawing is open in FreeCAD")
        return self.wrap(document)

    def get_Documents(self):
        return sorted(FreeCAD.listDocuments().keys())

    def call_Open(self, path):
        if not isinstance(path, str) or not path:
            raise bad_args("Open takes a file name")
        full = os.path.abspath(path)
        for document in FreeCAD.listDocuments().values():
            if document.FileName and os.path.abspath(document.FileName) == full:
                FreeCAD.setActiveDocument(document.Name)
                return self.wrap(document)
        if not os.path.isfile(full):
            raise failed("no file %s" % full)
        if not full.lower().endswith(".fcstd"):
            raise failed("FreeCAD opens FCStd drawings for Velmora; %s is not one" % full)
        try:
            document = FreeCAD.openDocument(full)
        except Exception as error:
            raise failed("FreeCAD cannot open %s: %s" % (full, error))
        if document is None:
            raise failed("FreeCAD cannot open %s" % full)
        document.UndoMode = 1
        FreeCAD.setActiveDocument(document.Name)
        return self.wrap(document)

    def interact(self, kind, document, prompt, seconds):
        if self.interaction is not None:
            raise failed("another pick is waiting for the user")
        view = document.view()
        elements = drawing_elements(document.document())
        self.interaction = VelmoraLinkPick.Interaction(
            kind, view, document.document().Label, elements, prompt, seconds,
            self._interaction_done)
        return self.interaction.deferred

    def _interaction_done(self):
        self.interaction = None

    def cancel_interaction(self):
        if self.interaction is not None:
            self.interaction.cancel()
