#pragma once
// A private copy of a design file, taken before MicroStation opens it.
// MicroStation writes every change to the design file as it is made, so a
// drawing stopped part of the way is already partly changed on disk; the copy
// puts it back as it was.
#include <QString>

namespace velmora::cadtransform {

class DesignFileCopy {
 public:
  DesignFileCopy() = default;
  ~DesignFileCopy() { Drop(); }
  DesignFileCopy(const DesignFileCopy&) = delete;
  DesignFileCopy& operator=(const DesignFileCopy&) = delete;

  // Copies `path` beside it (a hidden file), else into the exchange folder;
  // false when no copy could be made.
  bool Take(const QString& path);
  // Gives the design file the copy's content, replaced in one step (copied
  // beside it, then renamed over it); true when the file is as it was.
  bool PutBack() const;
  // A second copy for MicroStation to open while the file is put back, so
  // the first stays untouched by it; empty when it could not be made.
  QString StandIn();
  // Removes the copies.
  void Drop();
  // When the copy could not be put back it is the only whole version of the
  // drawing: it stays, renamed beside the design to `KeptName(design)` where
  // that name is free (hidden where it lies otherwise), and is forgotten so
  // that Drop leaves it. Returns where it stays. The stand-in is removed.
  QString Keep();
  static QString KeptName(const QString& design);

  bool Taken() const { return !copy_.isEmpty(); }
  const QString& DesignPath() const { return path_; }
  const QString& CopyPath() const { return copy_; }

 private:
  QString path_;
  QString copy_;
  QString standIn_;
};

}  // namespace velmora::cadtransform
