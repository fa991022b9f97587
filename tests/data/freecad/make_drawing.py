# Run by freecadcmd: writes the test drawing at Polish grid coordinates (one
# element of every kind the link lists) to $VELMORA_FC_OUT, with
# $VELMORA_FC_EXTRA further wires for the throughput figure.
import os

import Draft
import FreeCAD
import Part

V = FreeCAD.Vector
doc = FreeCAD.newDocument("Grid")
line = doc.addObject("Part::Line", "Line")
line.X1, line.Y1, line.Z1 = 7500000.123, 5600000.456, 0
line.X2, line.Y2, line.Z2 = 7500100.789, 5600050.001, 0
Draft.make_wire([V(7500010.001, 5600010.002, 0), V(7500020.003, 5600015.004, 0),
                 V(7500030.005, 5600011.006, 0)], closed=True)
circle = doc.addObject("Part::Circle", "Circle")
circle.Radius = 12.5
circle.Placement.Base = V(7500050.25, 5600060.75, 0)
arc = doc.addObject("Part::Circle", "Arc")
arc.Radius = 5
arc.Angle1, arc.Angle2 = 30, 120
arc.Placement = FreeCAD.Placement(V(7500070.5, 5600070.5, 0), FreeCAD.Rotation(V(0, 0, 1), 10))
point = doc.addObject("Part::Vertex", "Point")
point.X, point.Y, point.Z = 7500080.111, 5600080.222, 1.5
Draft.make_text(["Działka 12/3"], FreeCAD.Placement(V(7500090.333, 5600090.444, 0),
                                                    FreeCAD.Rotation(V(0, 0, 1), 30)))
definition = doc.addObject("Part::Circle", "BlockDef")
definition.Radius = 1
reference = doc.addObject("App::Link", "Ref")
reference.LinkedObject = definition
reference.Placement = FreeCAD.Placement(V(7500095.5, 5600095.5, 0), FreeCAD.Rotation(V(0, 0, 1), 45))
imported = doc.addObject("Part::Feature", "Imported")
imported.Shape = Part.makePolygon([V(7500001.5, 5600001.5, 0), V(7500002.5, 5600003.5, 0),
                                   V(7500004.5, 5600002.5, 0)])
for i in range(int(os.environ.get("VELMORA_FC_EXTRA", "0"))):
    x, y = 7500200.0 + (i % 50) * 2.001, 5600200.0 + (i // 50) * 2.003
    extra = doc.addObject("Part::Feature", "Extra%d" % i)
    extra.Shape = Part.makePolygon([V(x, y, 0), V(x + 1.0005, y, 0), V(x + 1.0005, y + 1.0007, 0)])
doc.recompute()
doc.saveAs(os.environ["VELMORA_FC_OUT"])
