// Picking and view control over the automation routes, against in-process
// fakes of each platform's object model.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <map>

#include "LinkTestSupport.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/Platforms.h"
#include "support/ScriptedDialogs.h"

namespace velmora::cadlink {
namespace {

using Handler = std::function<LinkResult(const VariantList&)>;

// An object whose members answer from a table (names in lower case); every
// call and write is written to a shared book as "Name(args)" or "Name=value".
// Properties outside the table are missing; methods outside it do nothing.
class Scripted : public ServedObject {
 public:
  // The book is shared by every object a fixture makes, so one log keeps the order of calls across
  // all of them.
  explicit Scripted(std::shared_ptr<std::vector<QString>> book) : book_(std::move(book)) {}
  // Property reads never reach the book: only calls and writes can be checked with Booked.
  LinkResult Get(const QString& name, const VariantList& args) override { return Answer(name, args); }
  LinkResult Call(const QString& name, const VariantList& args) override {
    // Booked before any lookup, so a failing handler or an unanswered method still leaves its
    // entry, e.g. Prompt("Wskaż punkt: \r") with the string written as JSON.
    book_->push_back(name + u'(' + Text(args) + u')');
    // A method the table does not name runs and gives nothing.
    if (!handlers.count(name.toLower())) return LinkResult::Value();
    return Answer(name, args);
  }
  // Writes are booked as Name=value, e.g. ViewLeft=30. The value is kept so a later Get of the
  // name in any case returns it, unless a handler for that name exists, which Answer checks first.
  LinkResult Set(const QString& name, const Variant& value, const VariantList&) override {
    book_->push_back(name + u'=' + Text({value}));
    values[name.toLower()] = value;
    return LinkResult::Value();
  }
  // A second On for the same name replaces the first; tests rely on this, e.g. re-registering
  // FullName or GetUserClick part way through. Returns *this so registrations chain.
  Scripted& On(const char* name, Handler handler) {
    handlers[QString::fromLatin1(name).toLower()] = std::move(handler);
    return *this;
  }
  // The value is captured once, so every later read or call of the name answers the same value
  // until it is replaced.
  Scripted& Returns(const char* name, Variant value) {
    return On(name, [value](const VariantList&) { return LinkResult::Value(value); });
  }
  // Fails with the message "no"; the code defaults to Failed, and the CorelDRAW test passes
  // NoMember to reach its fallback.
  Scripted& Fails(const char* name, LinkError code = LinkError::Failed) {
    return On(name, [code](const VariantList&) { return LinkResult::Error(code, "no"); });
  }
  std::map<QString, Handler> handlers;
  std::map<QString, Variant> values;

  // Renders the arguments as one compact JSON array and drops its outer brackets. For example
  // {[30,50,0], "x"} gives [30,50,0],"x", and no arguments give an empty string, so a bare call
  // books as Name().
  static QString Text(const VariantList& args) {
    QJsonArray array;
    for (const Variant& v : args) array << v.ToJson();
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
  }

 private:
  // Lookup order is handler, then a value stored by Set, then the base class; lower-casing both
  // here and in On makes names case-insensitive.
  LinkResult Answer(const QString& name, const VariantList& args) {
    const auto it = handlers.find(name.toLower());
    if (it != handlers.end()) return it->second(args);
    const auto value = values.find(name.toLower());
    if (value != values.end()) return LinkResult::Value(value->second);
    return ServedObject::Get(name, args);
  }
  std::shared_ptr<std::vector<QString>> book_;
};

// Serves one fixed application object; the fixture registers it with the in-process automation as
// the active program for a ProgID.
class Program : public ServedProgram {
 public:
  explicit Program(std::shared_ptr<ServedObject> app) : app_(std::move(app)) {}
  std::shared_ptr<ServedObject> Application() override { return app_; }

 private:
  std::shared_ptr<ServedObject> app_;
};

class CadPickingTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseFreshRuntimeFolder(); }

  // Used by the member initializers below, so each fake logs into the same book_.
  std::shared_ptr<Scripted> Object() { return std::make_shared<Scripted>(book_); }

  // A connected platform whose application object is `app_` with `doc_` as
  // its active document (AutoCAD-family: Utility and ModelSpace too).
  CadLink& Link(int code, const QString& progId) {
    // Both ActiveDocument and ActiveDrawing lead to doc_, so either name resolves to the same
    // document.
    app_->Returns("ActiveDocument", Reference(doc_))
        .Returns("ActiveDrawing", Reference(doc_))
        .Returns("Name", "AutoCAD");
    // ModelSpace and Entities both lead to space_, so Entities() configures the collection under
    // either name.
    doc_->Returns("Utility", Reference(utility_))
        .Returns("ModelSpace", Reference(space_))
        .Returns("Entities", Reference(space_))
        .Returns("ActiveView", Reference(view_))
        .Returns("FullName", "plan.dwg");
    automation_.SetActive(progId, std::make_shared<Program>(app_));
    CadLinkServices services;
    services.automation = &automation_;
    services.desktop = &desktop_;
    services.linkDialogs = &dialogs_;
    services.userDialogs = &questions_;
    services.applicationTitle = "Velmora";
    // The wait hook returns at once, so any waiting in the link takes no time in tests.
    services.wait = [](int) {};
    // Each call builds a new link and drops the previous one; platform and settings are set after
    // construction.
    link_ = std::make_unique<CadLink>(services);
    link_->platform = code;
    link_->settings.useAxAuto = true;
    return *link_;
  }
  CadLink& AutoCad() { return Link(kAutoCad, QStringLiteral("AutoCad.Application")); }

  // Utility.GetPoint answers the points in turn (CAD x, y, z), then fails as Escape does.
  void Clicks(std::vector<std::array<double, 3>> points) {
    // One FIFO queue feeds both GetPoint and GetCorner. A rectangle takes its first corner from
    // one and its second from the other, and calling Clicks again replaces the whole queue.
    auto left = std::make_shared<std::vector<std::array<double, 3>>>(std::move(points));
    auto next = [left](const VariantList&) {
      // An empty queue fails with the keyword message, which is how these tests stand in for
      // Escape.
      if (left->empty()) return LinkResult::Error(LinkError::Failed, "User input is a keyword");
      const auto p = left->front();
      left->erase(left->begin());
      return LinkResult::Value(PointVariant(p[0], p[1], p[2]));
    };
    utility_->On("GetPoint", next).On("GetCorner", next);
  }

  // Model-space entities with their bounding boxes (CAD x, y of both corners).
  void Entities(std::vector<std::array<double, 4>> boxes, int base) {
    // Held by shared_ptr so the Item handler keeps the entities alive after this function returns.
    auto items = std::make_shared<std::vector<std::shared_ptr<Scripted>>>();
    for (const auto& b : boxes) {
      auto e = Object();
      e->Returns("GetBoundingBox", VariantList{PointVariant(b[0], b[1]), PointVariant(b[2], b[3])});
      items->push_back(e);
    }
    space_->Returns("Count", static_cast<int>(boxes.size()));
    // Subtracts the base, so with base 1 Item(1) gives the first box and Item(0) fails; any index
    // outside base..base+count-1 fails as out of range.
    space_->On("Item", [items, base](const VariantList& args) {
      const qint64 i = args.value(0).ToInteger(-1) - base;
      if (i < 0 || i >= static_cast<qint64>(items->size()))
        return LinkResult::Error(LinkError::Failed, "Index out of range.");
      return LinkResult::Value(Reference((*items)[static_cast<size_t>(i)]));
    });
  }

  // Matches a whole entry exactly, so an expected argument text must match Text's JSON form
  // character for character.
  bool Booked(const QString& entry) const {
    return std::find(book_->begin(), book_->end(), entry) != book_->end();
  }

  // Declared before the fakes because members initialize in declaration order and Object() copies
  // book_; moving it below them would give the fakes an empty pointer.
  std::shared_ptr<std::vector<QString>> book_ = std::make_shared<std::vector<QString>>();
  std::shared_ptr<Scripted> app_ = Object(), doc_ = Object(), utility_ = Object(),
                            space_ = Object(), view_ = Object();
  InProcessAutomation automation_{50};
  test::FakeDesktop desktop_;
  test::ScriptedLinkDialogs dialogs_;
  ScriptedDialogs questions_{DialogAnswer::Yes};
  std::unique_ptr<CadLink> link_;
};

// A CAD point (x=5600200.5, y=7500100.25) must come back with X taken from CAD y and Y from CAD x.
TEST_F(CadPickingTest, AutoCadPointComesBackInTheGeodeticOrderAndEscapeGivesZero) {
  CadPicking& picking = AutoCad().Picking();
  Clicks({{5600200.5, 7500100.25, 3}});
  const PickedPoint p = picking.PickPoint(QStringLiteral("Wskaż punkt:"));
  EXPECT_EQ(p.result, 1);
  EXPECT_DOUBLE_EQ(p.x, 7500100.25);  // X = CAD y
  EXPECT_DOUBLE_EQ(p.y, 5600200.5);   // Y = CAD x
  EXPECT_DOUBLE_EQ(p.z, 3);
  // The prompt "Wskaż punkt:" is sent with a blank and a carriage return appended.
  EXPECT_TRUE(Booked(QString::fromUtf8("Prompt(\"Wskaż punkt: \\r\")")));
  EXPECT_FALSE(link_->connectionOpen);  // closed by the operation that opened it

  // Clicks queued one point, so this second GetPoint finds the queue empty and fails. A prompt
  // that already ends in a carriage return is sent without an added blank.
  EXPECT_EQ(picking.PickPoint(QStringLiteral("Wskaż punkt:\r")).result, 0);  // Escape
  EXPECT_TRUE(Booked(QString::fromUtf8("Prompt(\"Wskaż punkt:\\r\")")));
}

TEST_F(CadPickingTest, RectangleDraggedEitherWayIsNormalised) {
  const struct {
    std::array<double, 3> first, second;
  } drags[] = {
      {{10, 20, 0}, {30, 50, 0}},  // lower left to upper right
      {{30, 50, 0}, {10, 20, 0}},  // upper right to lower left
      {{10, 50, 0}, {30, 20, 0}},  // upper left to lower right
  };
  CadPicking& picking = AutoCad().Picking();
  for (const auto& drag : drags) {
    // Each drag refills the queue with exactly two points, one per corner.
    Clicks({drag.first, drag.second});
    const PickedRectangle r = picking.PickRectangle(QStringLiteral("Zaznacz"));
    EXPECT_EQ(r.result, 1);
    // CAD y spans 20..50 and CAD x spans 10..30 in every drag, so the same box is expected
    // whichever corner comes first.
    EXPECT_DOUBLE_EQ(r.xMin, 20);  // northing = CAD y
    EXPECT_DOUBLE_EQ(r.xMax, 50);
    EXPECT_DOUBLE_EQ(r.yMin, 10);
    EXPECT_DOUBLE_EQ(r.yMax, 30);
  }
  // GetCorner receives the first corner as its base point, with a fixed prompt of its own.
  EXPECT_TRUE(Booked(QString::fromUtf8("GetCorner([30,50,0],\"Określ przeciwległy narożnik: \")")));
  // The single point is used by the first corner, so GetCorner fails as Escape.
  Clicks({{1, 2, 0}});  // Escape at the second corner
  EXPECT_EQ(picking.PickRectangle(QStringLiteral("Zaznacz")).result, 0);
}

TEST_F(CadPickingTest, ElementPickFillsPickedElementAndEscapeDoesNotAskAgain) {
  CadPicking& picking = AutoCad().Picking();
  auto entity = Object();
  entity->Returns("Handle", "2A");
  // GetEntity answers the entity and the pick point (100, 200, 5); the picked element takes the
  // swapped X=200, Y=100.
  utility_->Returns("GetEntity", VariantList{Reference(entity), PointVariant(100, 200, 5)});
  const PickedElement e = picking.PickElement(QStringLiteral("Wskaż element"));
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.handle, QStringLiteral("2A"));
  EXPECT_DOUBLE_EQ(e.x, 200);
  EXPECT_DOUBLE_EQ(e.y, 100);
  EXPECT_EQ(picking.pickedElement.handle, QStringLiteral("2A"));

  // Escape: the call ran and failed; no LISP routine is sent for a second try.
  utility_->Fails("GetEntity");
  // Cleared so the check below sees only what the failing pick sent.
  book_->clear();
  EXPECT_EQ(picking.PickElement(QStringLiteral("Wskaż element")).result, 0);
  EXPECT_TRUE(picking.pickedElement.handle.isEmpty());
  for (const QString& entry : *book_) EXPECT_FALSE(entry.contains(u"ZM_GET_ELEM")) << entry.toStdString();
}

TEST_F(CadPickingTest, ZoomMovesTheViewCentreToThePoint) {
  CadPicking& picking = AutoCad().Picking();
  // Only VIEWSIZE is answered; the zoom is expected to reuse that height.
  doc_->On("GetVariable", [](const VariantList& args) {
    if (args.value(0).ToString() == u"VIEWSIZE") return LinkResult::Value(250.0);
    return LinkResult::Error(LinkError::Failed, "no");
  });
  // X=7500100, Y=5600200 become the CAD centre (5600200, 7500100) with the current view size 250
  // as height.
  EXPECT_EQ(picking.ZoomToPoint(QStringLiteral("Kliknij"), 7500100, 5600200, 0), 1);
  EXPECT_TRUE(Booked(QStringLiteral("ZoomCenter([5600200,7500100,0],250)")));
  // ZoomToWindow(10,20,30,40) swaps each pair: CAD corners (20,10) and (40,30).
  EXPECT_EQ(picking.ZoomToWindow(10, 20, 30, 40), 1);
  EXPECT_TRUE(Booked(QStringLiteral("ZoomWindow([20,10,0],[40,30,0])")));
}

TEST_F(CadPickingTest, ExtentsFromVariablesOrEntityByEntity) {
  CadPicking& picking = AutoCad().Picking();
  doc_->On("GetVariable", [](const VariantList& args) {
    const QString name = args.value(0).ToString();
    if (name == u"EXTMIN") return LinkResult::Value(PointVariant(100, 200, 0));
    if (name == u"EXTMAX") return LinkResult::Value(PointVariant(300, 500, 0));
    return LinkResult::Error(LinkError::Failed, "no");
  });
  // EXTMIN (100,200) and EXTMAX (300,500) give xMin=200 and xMax=500 from CAD y, and yMin=100 and
  // yMax=300 from CAD x.
  DrawingExtents e = picking.GetDrawingExtents();
  EXPECT_TRUE(e.ok);
  EXPECT_DOUBLE_EQ(e.xMin, 200);  // northing = CAD y
  EXPECT_DOUBLE_EQ(e.yMin, 100);
  EXPECT_DOUBLE_EQ(e.xMax, 500);
  EXPECT_DOUBLE_EQ(e.yMax, 300);

  // Variables unreadable: the union of the entities' boxes, whatever the collection base.
  doc_->Fails("GetVariable");
  for (int base : {0, 1}) {
    // The union of the boxes is CAD x -5..30 and y 0..60, which gives xMin=0, xMax=60, yMin=-5 and
    // yMax=30.
    Entities({{10, 20, 30, 40}, {-5, 25, 15, 60}, {0, 0, 1, 1}}, base);
    e = picking.GetDrawingExtents();
    EXPECT_TRUE(e.ok);
    EXPECT_DOUBLE_EQ(e.xMin, 0);
    EXPECT_DOUBLE_EQ(e.yMin, -5);
    EXPECT_DOUBLE_EQ(e.xMax, 60);
    EXPECT_DOUBLE_EQ(e.yMax, 30);
    // The sample point: the lower corner of the middle entity.
    const DrawingSamplePoint s = picking.GetDrawingSamplePoint();
    EXPECT_TRUE(s.ok);
    EXPECT_DOUBLE_EQ(s.x, 25);
    EXPECT_DOUBLE_EQ(s.y, -5);
  }
  // With no entities both calls must report failure rather than a zero box.
  Entities({}, 0);
  EXPECT_FALSE(picking.GetDrawingExtents().ok);
  EXPECT_FALSE(picking.GetDrawingSamplePoint().ok);
}

TEST_F(CadPickingTest, TurboCadPicksThroughTheViewAndZooms) {
  CadPicking& picking = Link(kTurboCad, QStringLiteral("TurboCAD.Application")).Picking();
  // View coordinates are world coordinates less (1000, 2000).
  auto vertices = Object();
  auto graphic = Object();
  graphic->Returns("Vertices", Reference(vertices));
  std::vector<std::shared_ptr<Scripted>> vertex{Object(), Object()};
  vertex[0]->Returns("X", 5.0).Returns("Y", 7.0).Returns("Z", 0.0);
  vertex[1]->Returns("X", -5.0).Returns("Y", 1.0).Returns("Z", 0.0);
  // Indexes from 0 as given, with no base; vertex 0 answers the point pick and both vertices
  // answer the rectangle.
  vertices->On("Item", [vertex](const VariantList& args) {
    return LinkResult::Value(Reference(vertex[static_cast<size_t>(args.value(0).ToInteger())]));
  });
  doc_->Returns("PickInteractive", Reference(graphic));
  view_->On("ViewToWorld", [](const VariantList& a) {
    return LinkResult::Value(PointVariant(a[0].ToDouble() + 1000, a[1].ToDouble() + 2000, a[2].ToDouble()));
  });
  view_->On("WorldToView", [](const VariantList& a) {
    return LinkResult::Value(PointVariant(a[0].ToDouble() - 1000, a[1].ToDouble() - 2000, a[2].ToDouble()));
  });
  view_->Returns("ViewWidth", 40.0).Returns("ViewHeight", 30.0);

  // Vertex 0 in view (5,7) becomes world (1005, 2007), so X=2007 and Y=1005.
  const PickedPoint p = picking.PickPoint(QStringLiteral("Wskaż"));
  EXPECT_EQ(p.result, 1);
  EXPECT_DOUBLE_EQ(p.x, 2007);
  EXPECT_DOUBLE_EQ(p.y, 1005);
  // The vertices become world (1005,2007) and (995,2001), so xMin=2001, xMax=2007, yMin=995 and
  // yMax=1005.
  const PickedRectangle r = picking.PickRectangle(QStringLiteral("Zaznacz"));
  EXPECT_EQ(r.result, 1);
  EXPECT_DOUBLE_EQ(r.xMin, 2001);
  EXPECT_DOUBLE_EQ(r.yMin, 995);
  EXPECT_DOUBLE_EQ(r.yMax, 1005);
  EXPECT_DOUBLE_EQ(r.xMax, 2007);

  // X=2100, Y=1050 become world (1050, 2100) and then view (50, 100), and the view's left and top
  // edges are set from the width and height.
  EXPECT_EQ(picking.ZoomToPoint({}, 2100, 1050, 0), 1);
  EXPECT_TRUE(Booked(QStringLiteral("ViewLeft=30")));   // 50 - 40/2
  EXPECT_TRUE(Booked(QStringLiteral("ViewTop=115")));   // 100 + 30/2
  // Element picking is reported as not possible on this platform.
  EXPECT_EQ(picking.PickElement(QStringLiteral("x")).result, kNotPossible);
}

TEST_F(CadPickingTest, DesignCadPointsRectangleExtentsAndZoom) {
  CadLink& link = Link(kDesignCad, QStringLiteral("DesignCAD.Application"));
  // Planar calls make GetUserPoint take two arguments; any other count answers BadArgs.
  link.dcadPlanarCalls = true;
  CadPicking& picking = link.Picking();
  auto points = Object();
  doc_->Returns("CmdPoints", Reference(points));
  auto clicks = std::make_shared<std::vector<VariantList>>(
      std::vector<VariantList>{{true, 10.0, 20.0}, {true, 4.0, 2.0}, {true, 8.0, 9.0}, {false, 0.0, 0.0}});
  points->On("GetUserPoint", [clicks](const VariantList& args) {
    if (args.size() != 2) return LinkResult::Error(LinkError::BadArgs, "planar");
    const VariantList next = clicks->front();
    clicks->erase(clicks->begin());
    return LinkResult::Value(next);
  });
  // CAD (10,20) gives X=20 and Y=10.
  const PickedPoint p = picking.PickPoint(QStringLiteral("Wskaż"));
  EXPECT_EQ(p.result, 1);
  EXPECT_DOUBLE_EQ(p.x, 20);
  EXPECT_DOUBLE_EQ(p.y, 10);
  // Corners (4,2) and (8,9) give CAD y from 2 to 9 as xMin and xMax.
  const PickedRectangle r = picking.PickRectangle(QStringLiteral("Zaznacz"));
  EXPECT_EQ(r.result, 1);
  EXPECT_DOUBLE_EQ(r.xMin, 2);
  EXPECT_DOUBLE_EQ(r.xMax, 9);
  EXPECT_TRUE(Booked(QString::fromUtf8("Prompt(\"Określ narożnik prostokąta: \")")));
  EXPECT_EQ(picking.PickPoint(QStringLiteral("Wskaż")).result, 0);  // the user cancelled

  // Read as CAD x 1..3 and y 2..4, so xMin=2 from CAD y and yMax=3 from CAD x.
  doc_->Returns("DrawingBoundingBox", VariantList{1.0, 2.0, 3.0, 4.0});
  const DrawingExtents e = picking.GetDrawingExtents();
  EXPECT_TRUE(e.ok);
  EXPECT_DOUBLE_EQ(e.xMin, 2);
  EXPECT_DOUBLE_EQ(e.yMax, 3);
  const DrawingSamplePoint s = picking.GetDrawingSamplePoint();
  EXPECT_TRUE(s.ok);
  EXPECT_DOUBLE_EQ(s.x, 3);
  EXPECT_DOUBLE_EQ(s.y, 2);

  // The zoom is bracketed by SilentMode writes, and the last booked entry must be the one
  // switching it off. The point is passed swapped as (10, 20).
  EXPECT_EQ(picking.ZoomToPoint({}, 20, 10, 0), 1);
  EXPECT_TRUE(Booked(QStringLiteral("SilentMode=true")));
  EXPECT_TRUE(Booked(QStringLiteral("SetCommandPoint(10,20)")));
  EXPECT_TRUE(Booked(QStringLiteral("Zoom(1)")));
  EXPECT_EQ(book_->back(), QStringLiteral("SilentMode=false"));
}

TEST_F(CadPickingTest, CorelDrawClickCancelAndTheScriptFallback) {
  // A visible window whose title names the program is put on the fake desktop before connecting.
  desktop_.windows.push_back({7, QStringLiteral("CorelDRAW - plan.cdr"), {}, true});
  CadLink& link = Link(kCorelDraw, QStringLiteral("CorelDRAW.Application"));
  CadPicking& picking = link.Picking();
  // The click answers (3.5, 4.5) with a leading false; the result swaps them to X=4.5, Y=3.5.
  doc_->Returns("GetUserClick", VariantList{false, 3.5, 4.5, 0});
  PickedPoint p = picking.PickPoint(QStringLiteral("Wskaż"));
  EXPECT_EQ(p.result, 1);
  EXPECT_DOUBLE_EQ(p.x, 4.5);
  EXPECT_DOUBLE_EQ(p.y, 3.5);
  doc_->Returns("GetUserClick", VariantList{true, 0.0, 0.0, 0});  // cancelled
  EXPECT_EQ(picking.PickPoint(QStringLiteral("Wskaż")).result, 0);

  // The document's call fails: CorelScript, from the page's centre.
  doc_->Fails("GetUserClick", LinkError::NoMember);
  auto script = Object(), page = Object();
  app_->Returns("CorelScript", Reference(script));
  // The script's values are read as offsets from the page centre (8 by 11). They come out as 1 and
  // -2, that is 250000 of these units per page unit, giving CAD x=5 and y=3.5.
  script->Returns("GetUserClick", VariantList{true, 250000.0, -500000.0});
  doc_->Returns("ActivePage", Reference(page));
  page->Returns("SizeWidth", 8.0).Returns("SizeHeight", 11.0);
  p = picking.PickPoint(QStringLiteral("Wskaż"));
  EXPECT_EQ(p.result, 1);
  EXPECT_DOUBLE_EQ(p.y, 5);    // 1 + 8/2
  EXPECT_DOUBLE_EQ(p.x, 3.5);  // -2 + 11/2

  // Corners (5,6) and (1,2) give xMin=2 from the smaller CAD y and yMax=5 from the larger CAD x.
  doc_->Returns("GetUserArea", VariantList{true, 5.0, 6.0, 1.0, 2.0, 0});
  const PickedRectangle r = picking.PickRectangle(QStringLiteral("Zaznacz"));
  EXPECT_EQ(r.result, 1);
  EXPECT_DOUBLE_EQ(r.xMin, 2);
  EXPECT_DOUBLE_EQ(r.yMax, 5);

  auto window = Object(), view = Object();
  app_->Returns("ActiveWindow", Reference(window));
  window->Returns("ActiveView", Reference(view));
  EXPECT_EQ(picking.ZoomToPoint({}, 20, 10, 0), 1);
  EXPECT_TRUE(Booked(QStringLiteral("SetViewPoint(10,20)")));
  // No source of extents is scripted for this platform, so extents are reported as not available.
  EXPECT_FALSE(picking.GetDrawingExtents().ok);
}

// IntelliCAD: the routine goes through EvaluateLispExpression, the command
// through RunCommand; the fake program answers into the file named by zmfp.
TEST_F(CadPickingTest, LispRoutineIsSentOncePerDrawing) {
  CadPicking& picking = Link(kIntelliCad, QStringLiteral("ICAD.Application")).Picking();
  QStringList sent;
  QString answerFile;
  QByteArray answer = "\r\n\"5600200.500000 7500100.250000 0.000000\" ";
  // Records every expression and takes the answer file's path from the text after `(setq zmfp "`,
  // which is 12 characters long.
  doc_->On("EvaluateLispExpression", [&](const VariantList& args) {
    sent << args.value(0).ToString();
    const QString text = sent.last();
    const qsizetype at = text.indexOf(QStringLiteral("(setq zmfp \""));
    if (at >= 0) answerFile = text.mid(at + 12, text.indexOf(u'"', at + 12) - at - 12);
    return LinkResult::Value();
  });
  // Only the point command writes the answer; `answer` is captured by reference, so reassigning it
  // below changes what later picks read.
  app_->On("RunCommand", [&](const VariantList& args) {
    if (args.value(0).ToString().contains(u"ZM_GET_POINT2")) {
      QFile file(answerFile);
      if (file.open(QIODevice::WriteOnly)) file.write(answer);
    }
    return LinkResult::Value();
  });
  auto definitionsSent = [&] { return sent.last().contains(u"(defun C:ZM_GET_POINT2"); };

  // The quotes in the prompt must come out escaped inside the LISP string, with \n put in front.
  PickedPoint p = picking.PickPoint(QString::fromUtf8("Wskaż \"punkt\":"));
  EXPECT_EQ(p.result, 1);
  EXPECT_DOUBLE_EQ(p.x, 7500100.25);
  EXPECT_DOUBLE_EQ(p.y, 5600200.5);
  EXPECT_TRUE(definitionsSent());
  EXPECT_TRUE(sent.last().startsWith(QString::fromUtf8("(setq zm_msg \"\\nWskaż \\\"punkt\\\":\")")));
  EXPECT_FALSE(QFile::exists(answerFile));  // deleted by the side that waited for it

  // Same drawing, so only the call is sent and the definitions are not repeated.
  EXPECT_EQ(picking.PickPoint(QStringLiteral("a")).result, 1);
  EXPECT_FALSE(definitionsSent());

  // A different FullName counts as a new drawing and makes the definitions go out again, even for
  // a cancelled pick.
  doc_->Returns("FullName", "inny.dwg");  // the user opened another drawing
  answer = "\r\n\"nil\" ";           // and pressed Escape
  EXPECT_EQ(picking.PickPoint(QStringLiteral("a")).result, 0);
  EXPECT_TRUE(definitionsSent());
}

TEST_F(CadPickingTest, NoPlatformChosenGivesZeroWithoutCalls) {
  CadLink& link = AutoCad();
  // A fresh automation object has no active program, so nothing could answer even if the link
  // tried to connect.
  automation_ = InProcessAutomation(50);  // no CAD program runs
  link.platform = kNoPlatform;
  EXPECT_EQ(link.Picking().PickPoint(QStringLiteral("x")).result, 0);
  EXPECT_EQ(link.Picking().ZoomToPoint({}, 1, 2, 0), 0);
  EXPECT_FALSE(link.Picking().GetDrawingExtents().ok);
  // An empty book shows that no fake object received any call or write.
  EXPECT_TRUE(book_->empty());
}

}  // namespace
}  // namespace velmora::cadlink
