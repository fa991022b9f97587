/*
 * Carries out the link's FreeCAD operations on the add-on's application and document objects.
 * FreeCadApplication finds the add-on, may start FreeCAD for a user's request, and refuses an
 * add-on of another version. Each pick, zoom and extents route runs its call through OnDocument,
 * which opens the connection when needed, catches automation errors and closes only what it
 * opened. The routes also swap x and y between FreeCAD's axes and the link's order.
 */
#include "cadlink/FreeCadRoutes.h"

#include <algorithm>
#include <functional>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "cadlink/FreeCad.h"
#include "cadlink/FreeCadStart.h"
#include "cadlink/LinkTexts.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "common/UserDialogs.h"

namespace velmora::cadlink {

namespace {

// Runs `work` on the open document by the link's pattern; false when the link
// or the call failed (a lost FreeCAD is told to the user).
bool OnDocument(CadLink& link, const std::function<void(Automation&, const Variant&)>& work) {
  link.EnsureCadLink();
  // The result tells whether this call opened the connection. Only then is it closed at the end,
  // so a connection opened by an outer caller stays open.
  const bool opened = link.OpenCadConnection();
  bool done = false;
  Automation* automation = link.Services().automation;
  if (link.connectionOpen && automation && link.doc.IsObject()) {
    try {
      work(*automation, link.doc);
      done = true;
    } catch (const AutomationError& error) {
      WriteLog(std::string("FreeCAD: ") + error.what());
      // Only a closed, timed-out or unreachable link counts as lost and is shown to the user.
      // Other automation errors are only logged, and the function returns false.
      const bool lost = error.code() == LinkError::Closed || error.code() == LinkError::TimedOut ||
                        error.code() == LinkError::Unreachable;
      if (lost && link.interactive && link.Services().userDialogs)
        link.Services().userDialogs->ShowError(
            FillPercentS(QString::fromStdString(TranslateMessage("FreeCadLinkLost")),
                         {QString::fromUtf8(error.what())})
                .toStdString());
    }
  }
  if (opened) link.CloseCadConnection();
  return done;
}

double Number(const VariantList& values, qsizetype index) {
  // A missing index reads as 0, so a short answer gives zero coordinates instead of an error.
  return index < values.size() ? values[index].ToDouble() : 0.0;
}

}  // namespace

Variant FreeCadApplication(CadLink& link) {
  Automation* automation = link.Services().automation;
  if (!automation) return {};
  Variant application;
  QString refusal;
  try {
    application = automation->GetActiveObject(QLatin1String(kFreeCadProgId));
  } catch (const AutomationError&) {
    // None serves: started on demand when the program allows it, for a user's
    // request only (never while probing).
    if (!link.interactive || link.detecting || FreeCadStart().command.isEmpty()) return {};
    const QString why = StartFreeCadWithAddon(*automation, FreeCadStart());
    if (!why.isEmpty()) {
      if (link.Services().userDialogs) link.Services().userDialogs->ShowError(why.toStdString());
      return {};
    }
    try {
      // Asked once more after the start reported the add-on serving; a failure here returns an
      // empty variant without a message.
      application = automation->GetActiveObject(QLatin1String(kFreeCadProgId));
    } catch (const AutomationError&) {
      return {};
    }
  }
  try {
    refusal = FreeCadAddonRefusal(automation->Get(application, QStringLiteral("AddonVersion")));
  } catch (const AutomationError&) {
    refusal = FreeCadAddonRefusal(Variant());  // an add-on too old to tell its version
  }
  if (refusal.isEmpty()) return application;
  WriteLog(refusal.toStdString());
  // A wrong version is always logged but shown only when the link may talk to the user or is
  // detecting. The object is then released and an empty variant returned.
  if ((link.interactive || link.detecting) && link.Services().userDialogs)
    link.Services().userDialogs->ShowWarning(refusal.toStdString());
  automation->Release(application);
  return {};
}

PickedPoint FreeCadPickPoint(CadLink& link, const QString& prompt) {
  PickedPoint picked;
  OnDocument(link, [&](Automation& a, const Variant& doc) {
    link.ActivateCadWindow();
    const VariantList p =
        a.Call(doc, QStringLiteral("PickPoint"), {prompt, kFreeCadPickSeconds}).ToList();
    if (p.size() < 3) return;  // cancelled
    // FreeCAD answers x, y, z and the link takes y first: an answer [100, 200, 5] is stored as
    // 200, 100, 5.
    picked = {1, Number(p, 1), Number(p, 0), Number(p, 2)};
  });
  return picked;
}

PickedRectangle FreeCadPickRectangle(CadLink& link, const QString& prompt) {
  PickedRectangle picked;
  OnDocument(link, [&](Automation& a, const Variant& doc) {
    link.ActivateCadWindow();
    const VariantList c =
        a.Call(doc, QStringLiteral("PickRectangle"), {prompt, kFreeCadPickSeconds}).ToList();
    if (c.size() < 4) return;
    const double x1 = Number(c, 0), y1 = Number(c, 1), x2 = Number(c, 2), y2 = Number(c, 3);
    // Corners arrive in drag order, so they are sorted. A drag from (10, 50) to (30, 20) gives min
    // y 20, min x 10, max x 30, max y 50, in that order.
    picked = {1, std::min(y1, y2), std::min(x1, x2), std::max(x1, x2), std::max(y1, y2)};
  });
  return picked;
}

PickedElement FreeCadPickElement(CadLink& link, const QString& prompt) {
  PickedElement picked;
  OnDocument(link, [&](Automation& a, const Variant& doc) {
    link.ActivateCadWindow();
    const VariantList e =
        a.Call(doc, QStringLiteral("PickElement"), {prompt, kFreeCadPickSeconds}).ToList();
    // The answer is handle, x, y, z, so the link's x takes FreeCAD's y at index 2.
    if (e.size() < 4) return;
    picked.result = 1;
    picked.handle = e[0].ToString();
    picked.x = Number(e, 2);
    picked.y = Number(e, 1);
    picked.z = Number(e, 3);
  });
  return picked;
}

int FreeCadZoomToPoint(CadLink& link, double x, double y, double z) {
  return OnDocument(link, [&](Automation& a, const Variant& doc) {
           // Arguments go out as y, x, so FreeCAD receives its own x first.
           a.Call(doc, QStringLiteral("ZoomToPoint"), {y, x, z});
         })
             ? 1
             : 0;
}

int FreeCadZoomToWindow(CadLink& link, double x1, double y1, double x2, double y2) {
  return OnDocument(link, [&](Automation& a, const Variant& doc) {
           // Each corner is sent with its y first for the same reason, turning the link's order
           // back into FreeCAD's.
           a.Call(doc, QStringLiteral("ZoomToWindow"), {y1, x1, y2, x2});
         })
             ? 1
             : 0;
}

DrawingExtents FreeCadDrawingExtents(CadLink& link) {
  DrawingExtents extents;
  OnDocument(link, [&](Automation& a, const Variant& doc) {
    const VariantList e = a.Get(doc, QStringLiteral("Extents")).ToList();
    // Fewer than four values leaves `extents` at its default. Otherwise the two values of each
    // corner are swapped into the link's order.
    if (e.size() < 4) return;  // an empty drawing
    extents = {true, Number(e, 1), Number(e, 0), Number(e, 3), Number(e, 2)};
  });
  return extents;
}

}  // namespace velmora::cadlink
