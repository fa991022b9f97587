/*
 * Implements DrawingPicker by forwarding each call to the CAD link that the whole program shares.
 * The link is fetched again through ProgramCadLink on every call rather than stored, so the picker
 * always works on whatever that shared link currently is. MakeProgramDrawingPicker hands it out
 * only through the DrawingPicker interface.
 */
#include "app/CadLinkProgram.h"
#include "app/DrawingPicker.h"
#include "cadlink/CadLink.h"
#include "cadlink/Platforms.h"

namespace velmora {
namespace {

// The CAD link's picking, reached through the link the whole program shares.
class ProgramDrawingPicker : public DrawingPicker {
 public:
  ProgramDrawingPicker(QWidget* window, UserDialogs& dialogs) : window_(window), dialogs_(dialogs) {}

  // Asks the link to set itself up first, then reports whether a platform was found.
  bool EnsurePlatform() override {
    cadlink::CadLink& link = Link();
    link.EnsureCadLink();
    return link.platform != cadlink::kNoPlatform;
  }
  bool Connected() const override {
    // Only reads the platform and never calls EnsureCadLink, so asking whether the link is
    // connected does not start a connection.
    return ProgramCadLink(window_, dialogs_).platform != cadlink::kNoPlatform;
  }
  cadlink::PickedPoint PickPoint(const QString& prompt) override {
    return Link().Picking().PickPoint(prompt);
  }
  cadlink::PickedRectangle PickRectangle(const QString& prompt) override {
    return Link().Picking().PickRectangle(prompt);
  }
  int ZoomToPoint(const QString& prompt, double x, double y, double z) override {
    return Link().Picking().ZoomToPoint(prompt, x, y, z);
  }
  cadlink::DrawingSamplePoint GetDrawingSamplePoint() override {
    return Link().Picking().GetDrawingSamplePoint();
  }
  cadlink::PointsDumpResult DumpPoints(int kind, int scope) override {
    // Dumping goes through the free function in cadlink with the whole link, not through its
    // picking part.
    return cadlink::DumpPoints(Link(), kind, scope);
  }

 private:
  cadlink::CadLink& Link() { return ProgramCadLink(window_, dialogs_); }

  QWidget* window_;
  UserDialogs& dialogs_;
};

}  // namespace

std::unique_ptr<DrawingPicker> MakeProgramDrawingPicker(QWidget* window, UserDialogs& dialogs) {
  return std::make_unique<ProgramDrawingPicker>(window, dialogs);
}

}  // namespace velmora
