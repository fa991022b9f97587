# Velmora Link: once FreeCAD's window is up, serve Velmora's CAD link socket.
# (FreeCAD runs this file at start-up; the add-on's folder is on the path.)
def _velmora_link_start():
    import VelmoraLinkServer
    VelmoraLinkServer.start()


from PySide2 import QtCore as _velmora_qt

_velmora_qt.QTimer.singleShot(0, _velmora_link_start)
