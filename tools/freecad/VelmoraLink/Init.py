# Velmora Link: nothing to do without FreeCAD's window (freecadcmd); the link
# is served from InitGui.py.
