#pragma once
// The DXF copy itself: groups are read pair by pair (a code line, then a value
// line) and copied; inside the ENTITIES section and inside the blocks that draw
// dimensions ("*D..." in BLOCKS, which hold world coordinates) each entity is
// held until its last group, so that its extrusion direction, its paper-space
// flag and its boundary structure are known before its points are rewritten.
// Old (R12) hatches are such blocks too ("*X...").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/PointTransform.h"
#include "files/DxfEntityCodes.h"
#include "files/DxfObjectFrame.h"
#include "files/FileRunControl.h"
#include "files/FileStreams.h"
#include "files/FileTransformResult.h"
#include "files/LineReader.h"
#include "files/PlanePoint.h"

namespace velmora {

class DxfRewriter {
 public:
  // `transform` null: the reading-only mode, which stops at the first point the
  // transformation would touch and leaves it in `found`.
  DxfRewriter(LineReader& reader, OutputSink& sink, PointTransform* transform, const FileRunControl& control = {});

  FileTransformResult Run();
  std::optional<PlanePoint> found;

 private:
  struct Group {
    int code = -1;
    std::size_t start = 0;       // of the code line in bytes_
    std::size_t codeLength = 0;  // code line and its line end
    std::size_t valueText = 0;   // value line without its line end
    std::size_t valueEnding = 0;
    bool hasValue = true;        // false: the file ends after the code line
  };
  // Where an entity's vectors start and where its angles and lengths are
  // measured: the point before them, or the entity's first point.
  struct Anchor {
    bool set = false;
    bool ok = false;       // inside the window and transformed
    bool outside = false;  // outside the source window
    PlanePoint world;      // as read (X northing, Y easting)
    PlanePoint moved;
    bool frameDone = false, frameOk = false;
    double scale = 1, rotation = 0;  // rotation in degrees, from north towards east
  };
  enum class Role : std::uint8_t { Value, SecondAxis, ThirdAxis };

  bool ReadGroup(Group& group);
  bool IsBinary();
  std::string_view Code(const Group& g) const { return {bytes_.data() + g.start, g.codeLength}; }
  std::string_view Value(const Group& g) const;
  std::string_view RawGroup(std::size_t first, std::size_t last) const;  // groups [first, last)
  void Write(std::string_view bytes) { writeOk_ = writeOk_ && sink_.Write(bytes); }
  void WriteValue(std::size_t index, const std::string& text);
  void TrackSections(const Group& g);
  bool InScope() const;
  void ReportProgress(bool force);

  void ProcessEntity(std::size_t count);
  void ClassifyEntity(std::size_t count);
  bool EntityOnPaper(std::size_t count) const;
  DxfObjectFrame EntityFrame(std::size_t count, double& elevation) const;
  void RewriteEntity(std::size_t count);
  bool RewritePoint(std::size_t i, DxfValueKind kind);
  bool RewriteVector(std::size_t i, DxfValueKind kind);
  bool RewriteDirection(std::size_t i, DxfValueKind kind);
  bool RewriteAngle(std::size_t i, DxfValueKind kind);
  bool RewriteDistance(std::size_t i);
  double Number(std::size_t i) const;
  Anchor& CurrentAnchor(std::size_t count);
  bool LocalFrame(Anchor& anchor);
  bool InWindow(const PlanePoint& p) const;
  double TurnAngle(double degrees, double rotation) const;

  LineReader& reader_;
  OutputSink& sink_;
  PointTransform* transform_;
  FileRunControl control_;
  ExtentWindow window_;
  FileTransformResult result_;
  bool writeOk_ = true;
  bool readFailed_ = false;
  bool stop_ = false;
  std::uint64_t bytesDone_ = 0, bytesReported_ = 0;

  std::string bytes_;  // the groups held: the current entity, or the one group being copied
  std::vector<Group> groups_;
  std::vector<DxfValueKind> kinds_;
  std::vector<Role> roles_;

  // Sections and blocks.
  enum class Section : std::uint8_t { Other, Entities, Blocks };
  Section section_ = Section::Other;
  bool sectionNameNext_ = false;
  bool blockHeader_ = false;     // between "0 BLOCK" and the block's first entity
  bool dimensionBlock_ = false;  // inside a "*D..." (dimension) or "*X..." (R12 hatch) block
  bool entityOpen_ = false;

  // The POLYLINE or INSERT whose VERTEX, ATTRIB and SEQEND follow.
  int ownerPolylineFlags_ = 0;
  bool ownerOnPaper_ = false;

  // The entity being rewritten.
  DxfEntityCodes codes_;
  DxfObjectFrame frame_;
  double elevation_ = 0;
  Anchor anchor_;
  Anchor base_;
  std::size_t firstPoint_ = 0;  // index of the entity's first point group, 0 when none
};

}  // namespace velmora
