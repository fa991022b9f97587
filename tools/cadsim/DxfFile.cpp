/*
 * Converts between DXF files and Drawing through dxflib. Loading checks that the file exists and
 * begins with a DXF group code, then lets dxflib drive a callback collector. The collector routes
 * each entity to the current block or the main list, drops layout blocks, appends vertices to the
 * last polyline, places attributes and a SEQEND right after their insert, and gives pending
 * extended data to the next record it starts. Angles in degrees become radians on the way in and
 * degrees again on the way out. Saving writes header, tables, blocks, entities and image
 * definition objects in that order to a companion file, which is then renamed over the target.
 */
#include "DxfFile.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>

namespace cadsim {
namespace {

// Degrees-to-radians factor; dividing by it converts back to degrees.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kByLayer = 256;

// Collects dxflib's callbacks into entity records.
class Reader : public DL_CreationAdapter {
 public:
  // Filled while dxflib parses, and moved out by LoadDxf only on success.
  Drawing drawing;

  void addBlock(const DL_BlockData& data) override {
    // Names beginning with '*' are layout blocks such as *Model_Space. Their contents are dropped
    // by setting skipping_ until endBlock. Other blocks get a record with their base point and
    // receive later entities through inBlock_.
    if (IsLayoutBlock(data.name)) {
      skipping_ = true;
      return;
    }
    drawing.blocks.push_back(Block{data.name, {data.bpx, data.bpy, data.bpz}, {}});
    inBlock_ = true;
  }
  void endBlock() override {
    // Clearing both flags sends the entities that follow to the main list.
    inBlock_ = false;
    skipping_ = false;
  }
  void addPoint(const DL_PointData& d) override {
    Entity e = Start("POINT");
    e.points = {{d.x, d.y, d.z, 0}};
    Finish(std::move(e));
  }
  void addLine(const DL_LineData& d) override {
    Entity e = Start("LINE");
    e.points = {{d.x1, d.y1, d.z1, 0}, {d.x2, d.y2, d.z2, 0}};
    Finish(std::move(e));
  }
  void addArc(const DL_ArcData& d) override {
    Entity e = Start("ARC");
    e.points = {{d.cx, d.cy, d.cz, 0}};
    e.radius = d.radius;
    e.startAngle = d.angle1 * kDegree;
    e.endAngle = d.angle2 * kDegree;
    Finish(std::move(e));
  }
  void addCircle(const DL_CircleData& d) override {
    Entity e = Start("CIRCLE");
    e.points = {{d.cx, d.cy, d.cz, 0}};
    e.radius = d.radius;
    Finish(std::move(e));
  }
  // Polylines become LWPOLYLINE records with no points, and addVertex appends the vertices that
  // follow. polyline_ is set after Finish because Finish clears it.
  void addPolyline(const DL_PolylineData& d) override {
    Entity e = Start("LWPOLYLINE");
    e.closed = (d.flags & 1) != 0;
    Finish(std::move(e));
    polyline_ = true;
  }
  void addVertex(const DL_VertexData& d) override {
    // skipping_ is checked because a polyline inside a layout block was not stored, so the last
    // record would belong to some other entity.
    if (!polyline_ || skipping_) return;
    Entity& owner = Target().back();
    owner.points.push_back({d.x, d.y, d.z, d.bulge});
  }
  // Only ends vertex collection; no SEQEND record is stored for polylines.
  void endSequence() override { polyline_ = false; }
  void addText(const DL_TextData& d) override {
    Entity e = Start("TEXT");
    FillText(e, d);
    Finish(std::move(e));
  }
  void addMText(const DL_MTextData& d) override {
    Entity e = Start("MTEXT");
    e.points = {{d.ipx, d.ipy, d.ipz, 0}};
    e.height = d.height;
    e.text = d.text;
    // MTEXT keeps its attachment point in hJust, and its angle is stored as given.
    e.hJust = d.attachmentPoint;
    e.rotation = d.angle;
    Finish(std::move(e));
  }
  void addInsert(const DL_InsertData& d) override {
    Entity e = Start("INSERT");
    e.points = {{d.ipx, d.ipy, d.ipz, 0}};
    e.name = d.name;
    e.scaleX = d.sx, e.scaleY = d.sy, e.scaleZ = d.sz;
    e.rotation = d.angle * kDegree;
    Finish(std::move(e));
    // Remembers the insert's position in its target list so that attributes reported next are
    // placed after it.
    lastInsert_ = static_cast<int>(Target().size()) - 1;
  }
  void addAttribute(const DL_AttributeData& d) override {
    // Attributes with no preceding insert, or inside a layout block, are dropped. The new ATTRIB
    // goes after any ATTRIB records already following the insert, and a SEQEND is added after it
    // only when none closes the run yet. Example: INSERT at 5, ATTRIB at 6 and SEQEND at 7 give
    // end 7 and closed true; the new ATTRIB goes to 7 and the SEQEND moves to 8.
    if (skipping_ || lastInsert_ < 0) return;
    Entity e = Start("ATTRIB");
    FillText(e, d);
    e.name = d.tag;
    std::vector<Entity>& list = Target();
    list[lastInsert_].hasAttributes = true;
    // Keep ATTRIB records and their SEQEND right after the INSERT.
    std::size_t end = static_cast<std::size_t>(lastInsert_) + 1;
    while (end < list.size() && list[end].type == "ATTRIB") ++end;
    const bool closed = end < list.size() && list[end].type == "SEQEND";
    if (inBlock_) {
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(end), std::move(e));
      if (!closed) list.insert(list.begin() + static_cast<std::ptrdiff_t>(end) + 1, Start("SEQEND"));
    } else {
      // Main-list records go through Drawing so they get handles and the revision changes.
      drawing.InsertAt(end, std::move(e));
      if (!closed) drawing.InsertAt(end + 1, Start("SEQEND"));
    }
  }
  void addImage(const DL_ImageData& d) override {
    Entity e = Start("IMAGE");
    // u and v are stored as the second and third points, which Drawing treats as vectors rather
    // than locations.
    e.points = {{d.ipx, d.ipy, d.ipz, 0}, {d.ux, d.uy, d.uz, 0}, {d.vx, d.vy, d.vz, 0}};
    e.imageWidth = d.width;
    e.imageHeight = d.height;
    e.name = d.ref;  // the definition's handle until linkImage names the file
    Finish(std::move(e));
  }
  void linkImage(const DL_ImageDefData& d) override {
    // Replaces the definition reference with the file name in each main-list image that carries
    // it.
    for (Entity& e : drawing.entities) {
      if (e.type == "IMAGE" && e.name == d.ref) e.name = d.file;
    }
  }
  // dxflib reports an entity's extended data before the entity itself.
  void addXDataApp(const std::string& appId) override {
    // Starts a new pending extended-data set. Start hands it to the next record and then clears
    // it.
    xdataApp_ = appId;
    xdataTexts_.clear();
  }
  void addXDataString(int code, const std::string& value) override {
    // Only 1000 strings are kept; other extended-data codes are ignored.
    if (code == 1000) xdataTexts_.push_back(value);
  }

 private:
  static bool IsLayoutBlock(const std::string& name) {
    return !name.empty() && name[0] == '*';
  }
  template <class TextData>
  void FillText(Entity& e, const TextData& d) {
    // Both the insertion point and the alignment point are stored. ExtentsOf skips the second one
    // for left-aligned text.
    e.points = {{d.ipx, d.ipy, d.ipz, 0}, {d.apx, d.apy, d.apz, 0}};
    e.height = d.height;
    e.widthFactor = d.xScaleFactor;
    e.hJust = d.hJustification;
    e.vJust = d.vJustification;
    e.text = d.text;
    e.rotation = d.angle;  // dxflib gives text angles in radians
  }
  // Reads dxflib's current attributes for the entity being reported. An empty layer becomes "0",
  // and BYLAYER becomes the empty linetype that Entity uses for it. Pending extended data moves
  // into this record, so it belongs to the next record started, including a SEQEND made by
  // addAttribute.
  Entity Start(const char* type) {
    Entity e;
    e.type = type;
    const DL_Attributes& a = getAttributes();
    e.layer = a.getLayer().empty() ? "0" : a.getLayer();
    e.color = a.getColor();
    const std::string lt = a.getLinetype();
    e.linetype = lt == "BYLAYER" ? "" : lt;
    e.xdataApp = std::move(xdataApp_);
    e.xdataTexts = std::move(xdataTexts_);
    // Moved-from strings and vectors are valid but unspecified, so they are cleared explicitly.
    xdataApp_.clear();
    xdataTexts_.clear();
    return e;
  }
  std::vector<Entity>& Target() {
    // inBlock_ is true only after addBlock has pushed a block, so blocks.back() exists.
    return inBlock_ ? drawing.blocks.back().entities : drawing.entities;
  }
  void Finish(Entity e) {
    // Entities inside a layout block are discarded here. Each stored entity ends any open
    // polyline, so stray vertices cannot attach to it. Main-list records go through Drawing::Add
    // to get handles; block records are stored without handles.
    if (skipping_) return;
    polyline_ = false;
    if (inBlock_) drawing.blocks.back().entities.push_back(std::move(e));
    else drawing.Add(std::move(e));
  }

  bool inBlock_ = false;
  bool skipping_ = false;
  bool polyline_ = false;
  int lastInsert_ = -1;
  std::string xdataApp_;
  std::vector<std::string> xdataTexts_;
};

DL_Attributes AttributesOf(const Entity& e) {
  // An empty linetype is written back as BYLAYER, which reverses the conversion done in Start.
  return DL_Attributes(e.layer, e.color, 0, e.linetype.empty() ? "BYLAYER" : e.linetype, 1.0);
}

DL_TextData TextDataOf(const Entity& e) {
  // Missing points are written as the origin.
  const Vertex ins = e.points.empty() ? Vertex{} : e.points[0];
  const Vertex align = e.points.size() > 1 ? e.points[1] : Vertex{};
  return DL_TextData(ins.x, ins.y, ins.z, align.x, align.y, align.z, e.height, e.widthFactor, 0,
                     e.hJust, e.vJust, e.text, "STANDARD", e.rotation);
}

// Writes each record type it handles and skips the rest, including VERTEX, SEQEND, ATTRIB and
// records with too few points. The handle dxflib gives each image is kept with its entity so
// SaveDxf can write the matching definition in the objects section.
void WriteEntities(DL_Dxf& dxf, DL_WriterA& dw, const std::vector<Entity>& list,
                   std::vector<std::pair<int, const Entity*>>& images) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Entity& e = list[i];
    const DL_Attributes attrib = AttributesOf(e);
    const auto& p = e.points;
    if (e.type == "LINE" && p.size() >= 2) {
      dxf.writeLine(dw, DL_LineData(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z), attrib);
    } else if ((e.type == "LWPOLYLINE" || e.type == "POLYLINE") && !p.empty()) {
      // Heavy and light polylines both go through the same call, with every point written as a
      // vertex and the closed flag in bit 1.
      dxf.writePolyline(dw, DL_PolylineData(static_cast<int>(p.size()), 0, 0, e.closed ? 1 : 0),
                        attrib);
      for (const Vertex& v : p) dxf.writeVertex(dw, DL_VertexData(v.x, v.y, v.z, v.bulge));
      dxf.writePolylineEnd(dw);
    } else if (e.type == "ARC" && !p.empty()) {
      // Angles go back from radians to degrees.
      dxf.writeArc(dw, DL_ArcData(p[0].x, p[0].y, p[0].z, e.radius, e.startAngle / kDegree,
                                  e.endAngle / kDegree), attrib);
    } else if (e.type == "CIRCLE" && !p.empty()) {
      dxf.writeCircle(dw, DL_CircleData(p[0].x, p[0].y, p[0].z, e.radius), attrib);
    } else if (e.type == "POINT" && !p.empty()) {
      dxf.writePoint(dw, DL_PointData(p[0].x, p[0].y, p[0].z), attrib);
    } else if (e.type == "TEXT" && !p.empty()) {
      dxf.writeText(dw, TextDataOf(e), attrib);
    } else if (e.type == "MTEXT" && !p.empty()) {
      // The MTEXT direction is written as the cosine and sine of its rotation.
      dxf.writeMText(dw, DL_MTextData(p[0].x, p[0].y, p[0].z, std::cos(e.rotation),
                                      std::sin(e.rotation), 0, e.height, 0, e.hJust, 1, 1, 1.0,
                                      e.text, "STANDARD", e.rotation), attrib);
    } else if (e.type == "INSERT" && !p.empty()) {
      dxf.writeInsert(dw, DL_InsertData(e.name, p[0].x, p[0].y, p[0].z, e.scaleX, e.scaleY,
                                        e.scaleZ, e.rotation / kDegree, 1, 1, 0, 0), attrib);
      // dxflib writes no ATTRIB records after an insert: attributes are not saved.
    } else if (e.type == "IMAGE" && p.size() >= 3) {
      const DL_ImageData data("", p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y,
                              p[2].z, e.imageWidth, e.imageHeight, 50, 50, 0);
      const unsigned long handle = dxf.writeImage(dw, data, attrib);
      // images keeps pointers into list, so list must stay unchanged until SaveDxf has written the
      // definitions.
      images.emplace_back(static_cast<int>(handle), &e);
    }
  }
}

// A text DXF file opens with a group code: 0 (its first section) or 999 (a
// comment). dxflib reads anything else as an empty drawing, which a CAD
// program would refuse to open.
bool StartsAsDxf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines are skipped, and only the first non-blank line decides. Example: "  0\r" trims
    // to "0". An empty or unopenable file gives false.
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    const std::size_t end = line.find_last_not_of(" \t\r");
    const std::string code = line.substr(start, end - start + 1);
    return code == "0" || code == "999";
  }
  return false;
}

}  // namespace

// The cheapest checks run first. The reader builds its own Drawing that is moved in only at the
// end, so drawing is untouched on any failure.
DxfResult LoadDxf(const std::string& path, Drawing& drawing) {
  if (!std::filesystem::is_regular_file(path)) return {false, "no such file: " + path};
  if (!StartsAsDxf(path)) return {false, "not a DXF drawing: " + path};
  Reader reader;
  DL_Dxf dxf;
  if (!dxf.in(path, &reader)) return {false, "not a readable DXF file: " + path};
  reader.drawing.path = path;
  // Reset because loading went through Add, which sets modified.
  reader.drawing.modified = false;
  drawing = std::move(reader.drawing);
  return {true, {}};
}

DxfResult SaveDxf(const std::string& path, const Drawing& drawing) {
  // path is replaced by renaming only after the writer has been closed and released. If the rename
  // fails, the companion file is removed.
  const std::string companion = path + ".cadsim-new";
  DL_Dxf dxf;
  std::unique_ptr<DL_WriterA> dw(dxf.out(companion.c_str(), DL_Codes::AC1015));
  if (!dw) return {false, "cannot write " + companion};

  // The layer table lists "0" plus each layer used in the drawing or its blocks; the set removes
  // duplicates and orders the names.
  std::set<std::string> layers{"0"};
  for (const Entity& e : drawing.entities) layers.insert(e.layer);
  for (const Block& b : drawing.blocks) {
    for (const Entity& e : b.entities) layers.insert(e.layer);
  }

  dxf.writeHeader(*dw);
  dw->sectionEnd();
  dw->sectionTables();
  dxf.writeVPort(*dw);
  dw->tableLinetypes(3);
  dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
  dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
  dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
  dw->tableEnd();
  // The table count passed here matches the number of layer records written below.
  dw->tableLayers(static_cast<int>(layers.size()));
  for (const std::string& layer : layers) {
    dxf.writeLayer(*dw, DL_LayerData(layer, 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
  }
  dw->tableEnd();
  dw->tableStyle(1);
  dxf.writeStyle(*dw, DL_StyleData("STANDARD", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
  dw->tableEnd();
  dxf.writeView(*dw);
  dxf.writeUcs(*dw);
  dw->tableAppid(1);
  dxf.writeAppid(*dw, "ACAD");
  dw->tableEnd();
  dxf.writeDimStyle(*dw, 2.5, 1.25, 0.625, 0.625, 2.5);
  dxf.writeBlockRecord(*dw);
  // Each block gets a block record, matching the blocks written in the BLOCKS section.
  for (const Block& b : drawing.blocks) dxf.writeBlockRecord(*dw, b.name);
  dw->tableEnd();
  dw->sectionEnd();

  std::vector<std::pair<int, const Entity*>> images;
  dw->sectionBlocks();
  // The layout blocks that loading drops are written back here, empty.
  for (const char* layout : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
    dxf.writeBlock(*dw, DL_BlockData(layout, 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(*dw, layout);
  }
  for (const Block& b : drawing.blocks) {
    dxf.writeBlock(*dw, DL_BlockData(b.name, 0, b.base.x, b.base.y, b.base.z));
    WriteEntities(dxf, *dw, b.entities, images);
    dxf.writeEndBlock(*dw, b.name);
  }
  dw->sectionEnd();

  dw->sectionEntities();
  WriteEntities(dxf, *dw, drawing.entities, images);
  dw->sectionEnd();
  dxf.writeObjects(*dw);
  // Definitions are written after all entities, by which time every image's handle is known.
  for (const auto& [handle, e] : images) {
    const auto& p = e->points;
    dxf.writeImageDef(*dw, handle,
                      DL_ImageData(e->name, p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x,
                                   p[2].y, p[2].z, e->imageWidth, e->imageHeight, 50, 50, 0));
  }
  dxf.writeObjectsEnd(*dw);
  dw->dxfEOF();
  dw->close();
  // Releasing the writer before the rename makes sure the companion file is closed.
  dw.reset();

  std::error_code error;
  // The error_code overload reports a failure instead of throwing.
  std::filesystem::rename(companion, path, error);
  if (error) {
    std::filesystem::remove(companion, error);
    return {false, "cannot replace " + path};
  }
  return {true, {}};
}

}  // namespace cadsim
