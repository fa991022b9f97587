#!/usr/bin/python3
# Writes ezdxf_plan_2000_7.dxf: a small survey plan in 2000/7 written by ezdxf
# (Debian python3-ezdxf 0.18), a DXF writer of its own with real AutoCAD
# structure (R2018: handles, BLOCK_RECORDs, OBJECTS, dimension blocks "*D...",
# embedded MTEXT objects). Run once; the output is the fixture.
import math
import sys

import ezdxf
from ezdxf.math import Vec2

x0, y0 = 7500100.0, 5763200.0  # x easting, y northing

doc = ezdxf.new("R2018", setup=False)
doc.header["$INSUNITS"] = 6  # metres
msp = doc.modelspace()
block = doc.blocks.new(name="ZNAK")
block.add_circle((0, 0), 0.5)
block.add_attdef("NR", (0.6, 0.6), dxfattribs={"height": 1.0})

msp.add_point((x0, y0, 210.5))
msp.add_line((x0, y0, 12.5), (x0 + 50, y0 + 10, 12.5))
msp.add_lwpolyline([(x0 + 10, y0 + 10), (x0 + 30, y0 + 10, 0, 0, 0.4), (x0 + 30, y0 + 25), (x0 + 10, y0 + 25)],
                   format="xyseb", close=True)
msp.add_polyline2d([(x0, y0 + 40), (x0 + 15, y0 + 45), (x0 + 20, y0 + 60)])
msp.add_polyline3d([(x0, y0 + 70, 200.1), (x0 + 15, y0 + 75, 201.2)])
msp.add_circle((x0 + 60, y0 + 60), 4.0)
msp.add_arc((x0 + 70, y0 + 20), 6.0, 10, 135)
mirrored = msp.add_arc((-(x0 + 80), y0 + 20), 6.0, 30, 120)
mirrored.dxf.extrusion = (0, 0, -1)
msp.add_ellipse((x0 + 90, y0 + 40), major_axis=(12, 5), ratio=0.4, start_param=0.3, end_param=2.9)
msp.add_spline([(x0, y0 + 90), (x0 + 20, y0 + 95), (x0 + 40, y0 + 88), (x0 + 60, y0 + 99)])
msp.add_text("Dzialka 12/3", dxfattribs={"height": 2.5, "rotation": 45}).set_placement((x0 + 12, y0 + 12))
msp.add_text("Nr 7", dxfattribs={"height": 2.5}).set_placement((x0 + 20, y0 + 30))
mtext = msp.add_mtext("Opis\\Pdrugi wiersz", dxfattribs={"char_height": 2.0})
mtext.set_location((x0 + 40, y0 + 70), rotation=30)
columns = msp.add_mtext_static_columns(["Kolumna 1", "Kolumna 2"], width=20, gutter_width=2, height=10,
                                       dxfattribs={"char_height": 1.5, "insert": (x0 + 100, y0 + 100)})
insert = msp.add_blockref("ZNAK", (x0 + 5, y0 + 5), dxfattribs={"rotation": 30})
insert.add_auto_attribs({"NR": "12"})
msp.add_blockref("ZNAK", (x0 + 8, y0 + 5))
hatch = msp.add_hatch(color=3)
hatch.paths.add_polyline_path([(x0 + 10, y0 + 10), (x0 + 30, y0 + 10), (x0 + 30, y0 + 25), (x0 + 10, y0 + 25)],
                              is_closed=True)
edges = hatch.paths.add_edge_path()
edges.add_line((x0 + 40, y0), (x0 + 60, y0))
edges.add_arc((x0 + 60, y0 + 10), 10, -90, 90)
edges.add_line((x0 + 60, y0 + 20), (x0 + 40, y0 + 20))
edges.add_ellipse((x0 + 40, y0 + 10), major_axis=(0, 10), ratio=0.5, start_angle=0, end_angle=180)
spline_hatch = msp.add_hatch(color=4)
spline_edges = spline_hatch.paths.add_edge_path()
spline_edges.add_spline(control_points=[(x0 + 70, y0 + 70), (x0 + 80, y0 + 80), (x0 + 90, y0 + 70),
                                        (x0 + 80, y0 + 60), (x0 + 70, y0 + 70)],
                        knot_values=[0, 0, 0, 0, 0.5, 1, 1, 1, 1], degree=3)
spline_hatch.set_seed_points([(x0 + 80, y0 + 70)])
dim = msp.add_linear_dim(base=(x0, y0 - 5), p1=(x0, y0), p2=(x0 + 50, y0), dimstyle="Standard")
dim.render()
dim = msp.add_aligned_dim(p1=(x0, y0), p2=(x0 + 50, y0 + 10), distance=3, dimstyle="Standard")
dim.render()
dim = msp.add_radius_dim(center=(x0 + 60, y0 + 60), radius=4, angle=45, dimstyle="Standard")
dim.render()
dim = msp.add_angular_dim_3p(base=(x0 + 70, y0 + 30), center=(x0 + 70, y0 + 20), p1=(x0 + 76, y0 + 20),
                             p2=(x0 + 70, y0 + 26), dimstyle="Standard")
dim.render()
msp.add_leader([(x0 + 5, y0 + 5), (x0 + 15, y0 + 15), (x0 + 20, y0 + 15)])
ml = msp.add_multileader_mtext("Standard")
ml.set_content("Słup", char_height=2.0)
ml.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [Vec2(x0 + 30, y0 + 40)])
ml.build(insert=Vec2(x0 + 45, y0 + 48))
msp.add_xline((x0, y0), (1, 1))
msp.add_solid([(x0, y0), (x0 + 2, y0), (x0, y0 + 2), (x0 + 2, y0 + 2)])
msp.add_3dface([(x0, y0, 1), (x0 + 2, y0, 2), (x0 + 2, y0 + 2, 3), (x0, y0 + 2, 4)])
# Paper space: sheet coordinates in millimetres.
layout = doc.layout("Layout1")
layout.add_line((10, 10), (200, 10))
layout.add_text("Arkusz 1", dxfattribs={"height": 5}).set_placement((20, 20))

doc.saveas(sys.argv[1] if len(sys.argv) > 1 else "ezdxf_plan_2000_7.dxf")
