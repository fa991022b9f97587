# Run by freecadcmd: lists the elements of $VELMORA_FC_IN as the add-on
# ($VELMORA_FC_ADDON) reads them, as JSON into $VELMORA_FC_JSON.
import json
import os
import sys

import FreeCAD

sys.path.insert(0, os.environ["VELMORA_FC_ADDON"])
import VelmoraLinkModel  # noqa: E402

document = FreeCAD.openDocument(os.environ["VELMORA_FC_IN"])
with open(os.environ["VELMORA_FC_JSON"], "w") as out:
    json.dump(VelmoraLinkModel.drawing_elements(document), out)
