// The references a link server hands out on a connection: "o<n>" numbered
// from 1 in the order the objects first travel, the same object under the same
// id while it is held, released ones gone for good whatever the order of the
// releases, and no other text taken for a reference.
#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "cadlink/LinkConnection.h"
#include "cadlink/ServerThread.h"

namespace velmora::cadlink {
namespace {

// An object that knows its number.
class Numbered : public ServedObject {
 public:
  explicit Numbered(int number) : number_(number) {}
  LinkResult Get(const QString& name, const VariantList& args) override {
    if (SameName(name, "Number")) return LinkResult::Value(number_);
    return ServedObject::Get(name, args);
  }

 private:
  int number_;
};

// "Make" hands out a new object each time; "Kept" always the same one; "Pair"
// both in an array.
class Factory : public ServedObject {
 public:
  LinkResult Call(const QString& name, const VariantList& args) override {
    if (SameName(name, "Make")) return LinkResult::Value(Reference(std::make_shared<Numbered>(++made_)));
    if (SameName(name, "Kept")) return LinkResult::Value(Reference(kept_));
    if (SameName(name, "Pair"))
      return LinkResult::Value(VariantList{Reference(kept_), Reference(std::make_shared<Numbered>(++made_))});
    if (SameName(name, "NumberOf")) {  // an object passed back
      auto object = args.isEmpty() ? nullptr : std::dynamic_pointer_cast<Numbered>(args[0].ToObject().object);
      if (!object) return LinkResult::Error(LinkError::BadArgs, "an object");
      return object->Get("Number", {});
    }
    return ServedObject::Call(name, args);
  }

 private:
  int made_ = 0;
  std::shared_ptr<Numbered> kept_ = std::make_shared<Numbered>(0);
};

class FactoryProgram : public ServedProgram {
 public:
  std::shared_ptr<ServedObject> Application() override { return factory; }
  std::shared_ptr<Factory> factory = std::make_shared<Factory>();
};

class LinkReferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseFreshRuntimeFolder();
    ASSERT_EQ(EnsureSocketFolder(), "");
    const QString path = SocketPath(SocketKind::Ole, "Factory.Application");
    server_ = std::make_unique<ServerThread>(std::make_shared<FactoryProgram>(), path, "Factory.Application");
    ASSERT_EQ(server_->State(), LinkServer::StartState::Listening);
    ASSERT_TRUE(link_.Open(path, "velmora test").ok());
  }
  QString Make() { return link_.Call(ObjectRef::Application(), "Make").value.ToObject().id; }
  LinkResult Number(const QString& id) { return link_.Get(ObjectRef{id, nullptr, 0}, "Number"); }

  std::unique_ptr<ServerThread> server_;
  LinkConnection link_;
};

TEST_F(LinkReferencesTest, IdsAreNumberedInOrderAndTheSameObjectKeepsItsId) {
  const ObjectRef app = ObjectRef::Application();
  EXPECT_EQ(Make(), "o1");
  EXPECT_EQ(link_.Call(app, "Kept").value.ToObject().id, "o2");
  EXPECT_EQ(Make(), "o3");
  EXPECT_EQ(link_.Call(app, "Kept").value.ToObject().id, "o2");
  const VariantList pair = link_.Call(app, "Pair").value.ToList();
  ASSERT_EQ(pair.size(), 2);
  EXPECT_EQ(pair[0].ToObject().id, "o2");
  EXPECT_EQ(pair[1].ToObject().id, "o4");
  EXPECT_EQ(Number("o4").value, Variant(3));
  EXPECT_EQ(link_.Call(app, "NumberOf", {pair[1]}).value, Variant(3));
}

TEST_F(LinkReferencesTest, ReleasedReferencesAreGoneInAnyOrderAndTheirIdsAreNotGivenAgain) {
  for (int i = 1; i <= 6; ++i) ASSERT_EQ(Make(), "o" + QString::number(i));
  // Out of order, the first ones last, one twice, one that never was.
  for (const char* id : {"o4", "o2", "o2", "o1", "o9", "app"}) EXPECT_TRUE(link_.Release(ObjectRef{id, nullptr, 0}).ok());
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const LinkResult number = Number("o" + QString::number(i));
    if (i == 1 || i == 2 || i == 4) {
      EXPECT_EQ(number.error, LinkError::BadRef);
    } else {
      EXPECT_EQ(number.value, Variant(i));
    }
  }
  EXPECT_EQ(Make(), "o7");
  for (const char* id : {"o3", "o5", "o6"}) EXPECT_TRUE(link_.Release(ObjectRef{id, nullptr, 0}).ok());
  EXPECT_EQ(Number("o3").error, LinkError::BadRef);
  EXPECT_EQ(Number("o7").value, Variant(7));
  EXPECT_EQ(Make(), "o8");
  // The application object stays whatever was released.
  EXPECT_TRUE(link_.Call(ObjectRef::Application(), "Kept").ok());
}

TEST_F(LinkReferencesTest, OnlyTheExactIdNamesAReference) {
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(Make(), "o" + QString::number(i));
  for (const char* id : {"o", "o0", "o03", "O3", "3", "o3 ", " o3", "o+3", "o-3", "o3x", "x3", "",
                         "o18446744073709551619", "o9223372036854775810"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Number(id).error, LinkError::BadRef);
    EXPECT_TRUE(link_.Release(ObjectRef{id, nullptr, 0}).ok());
  }
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Number("o" + QString::number(i)).value, Variant(i));
}

}  // namespace
}  // namespace velmora::cadlink
