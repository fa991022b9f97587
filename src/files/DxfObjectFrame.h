#pragma once
// The entity's own coordinate frame (OCS) of a DXF entity. Two-dimensional
// entities (CIRCLE, ARC, LWPOLYLINE, TEXT, INSERT, HATCH, ...) keep their points
// in a frame set by their extrusion direction N (groups 210/220/230); after a
// mirror N is often (0, 0, -1) and the frame's x axis points west.
// Axes by the arbitrary axis algorithm of the DXF reference: Ax = Wy × N when
// N lies within 1/64 of the world z axis, else Wz × N; Ay = N × Ax.
namespace velmora {

struct DxfVector {
  double x = 0;
  double y = 0;
  double z = 0;
};

class DxfObjectFrame {
 public:
  DxfObjectFrame() = default;  // the world frame: N = (0, 0, 1)
  // A zero or non-finite direction gives the world frame, as a CAD program reads it.
  explicit DxfObjectFrame(DxfVector extrusion);

  // True when the frame is the world frame and points need no conversion.
  bool IsWorld() const { return world_; }
  DxfVector ToWorld(DxfVector p) const;
  DxfVector FromWorld(DxfVector p) const;

 private:
  bool world_ = true;
  DxfVector ax_{1, 0, 0}, ay_{0, 1, 0}, az_{0, 0, 1};
};

}  // namespace velmora
