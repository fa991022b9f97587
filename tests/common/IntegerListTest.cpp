/*
 * Checks TIntegerList, a list of 32-bit integers with a duplicates policy, optional sorting, an
 * optional Min..Max range and conversion to and from stored properties. Failures throw
 * IntegerListError with fixed message texts. Tests build their lists through ListOf, which sets
 * the policy before any value is added.
 */
#include <gtest/gtest.h>

#include "common/IntegerList.h"

namespace velmora {
namespace {

// Sets the policy first so that each Add is checked against it.
TIntegerList ListOf(std::initializer_list<int> values,
                    DuplicatesPolicy policy = DuplicatesPolicy::Accept) {
  TIntegerList list;
  list.Duplicates = policy;
  for (int v : values) list.Add(v);
  return list;
}

TEST(TIntegerList, DuplicatesPolicies) {
  TIntegerList ignore = ListOf({5, 7}, DuplicatesPolicy::Ignore);
  // Ignore returns the index of the existing copy and leaves Count at 2.
  EXPECT_EQ(ignore.Add(5), 0);  // the existing index, nothing added
  EXPECT_EQ(ignore.Count(), 2);
  TIntegerList accept = ListOf({5, 7, 5});
  EXPECT_EQ(accept.Count(), 3);
  // An unsorted list gives the last matching index, 2 rather than 0.
  EXPECT_EQ(accept.IndexOf(5), 2);  // unsorted: the last index holding it
  EXPECT_EQ(accept.IndexOf(9), -1);
  TIntegerList error = ListOf({5}, DuplicatesPolicy::Error);
  try {
    error.Add(5);
    FAIL() << "no error";
  } catch (const IntegerListError& e) {
    EXPECT_STREQ(e.what(), "Value 5 already exists in the no duplicates list");
  }
  // The failed Add leaves the list unchanged.
  EXPECT_EQ(error.Count(), 1);
}

TEST(TIntegerList, SortedListKeepsOrderAndSearchesBinary) {
  TIntegerList list = ListOf({9, 3, 7});
  // Turning sorting on reorders the values already held.
  list.SetSorted(true);
  EXPECT_EQ(list.Values(), (std::vector<std::int32_t>{3, 7, 9}));
  // A sorted Add returns where the value landed: 5 goes to index 1, between 3 and 7.
  EXPECT_EQ(list.Add(5), 1);
  EXPECT_EQ(list.Values(), (std::vector<std::int32_t>{3, 5, 7, 9}));
  EXPECT_EQ(list.IndexOf(9), 3);
  EXPECT_EQ(list.IndexOf(4), -1);
  // Setting an item in a sorted list moves it into order: 3 replaced by 10 ends up last.
  list.SetItem(0, 10);
  EXPECT_EQ(list.Values(), (std::vector<std::int32_t>{5, 7, 9, 10}));
}

TEST(TIntegerList, RangeAndBounds) {
  TIntegerList list;
  // A new list has Min equal to Max, so any value is accepted.
  EXPECT_EQ(list.Add(-1000), 0);  // Min == Max: no range
  list.Clear();
  list.SetMax(10);
  list.SetMin(1);
  // The range is now 1..10, so Add and Insert both refuse values outside it.
  EXPECT_THROW(list.Add(11), IntegerListError);
  EXPECT_THROW(list.Insert(0, 0), IntegerListError);
  list.Add(4);
  try {
    // A bound cannot move past a value already held: 4 blocks Min 5 here and Max 3 below.
    list.SetMin(5);
    FAIL() << "no error";
  } catch (const IntegerListError& e) {
    EXPECT_STREQ(e.what(), "Unable to set new minimum value.\rList contains values below 5");
  }
  EXPECT_THROW(list.SetMax(3), IntegerListError);
  try {
    list.SetItem(0, 20);
    FAIL() << "no error";
  } catch (const IntegerListError& e) {
    EXPECT_STREQ(e.what(), "Value must be within 1..10");
  }
  // Min 2 is accepted since the only value is 4.
  list.SetMin(2);
  EXPECT_EQ(list.Min(), 2);
  TIntegerList other;
  // Setting one bound past the other moves the other bound with it.
  other.SetMin(50);  // above Max: Max follows
  EXPECT_EQ(other.Max(), 50);
  other.SetMax(-5);  // below Min: Min follows
  EXPECT_EQ(other.Min(), -5);
  // The list holds one item, so index 1 and index -1 both throw.
  EXPECT_THROW(list.GetItem(1), IntegerListError);
  EXPECT_THROW(list.Delete(-1), IntegerListError);
}

TEST(TIntegerList, EditingOperations) {
  TIntegerList list = ListOf({1, 2, 3, 4});
  // Move takes the item out and reinserts it at the new index, shifting the items between.
  list.Move(0, 3);
  EXPECT_EQ(list.Values(), (std::vector<std::int32_t>{2, 3, 4, 1}));
  list.Exchange(0, 3);
  EXPECT_EQ(list.Values(), (std::vector<std::int32_t>{1, 3, 4, 2}));
  list.Insert(4, 9);
  list.Delete(1);
  // AssignTo gives the values as decimal strings in list order.
  EXPECT_EQ(list.AssignTo(), (std::vector<std::string>{"1", "4", "2", "9"}));
  TIntegerList copy;
  copy.Assign(list);
  copy.AddIntegers(ListOf({7}));
  EXPECT_EQ(copy.Count(), 5);
  EXPECT_EQ(list.Count(), 4);
}

TEST(TIntegerList, StoredPropertiesComeBack) {
  TIntegerList empty;
  // Only properties that differ from the defaults are stored.
  EXPECT_TRUE(empty.StoredProperties().empty());  // nothing but defaults
  TIntegerList list = ListOf({7, -3, 7});
  list.SetMax(10);
  using Stored = std::vector<std::pair<std::string, std::string>>;
  // Min is still at its default and is left out; Integers joins the values with single spaces,
  // duplicates included.
  EXPECT_EQ(list.StoredProperties(), (Stored{{"Max", "10"}, {"Integers", "7 -3 7"}}));
  list.SetMin(-5);
  TIntegerList loaded;
  loaded.Duplicates = DuplicatesPolicy::Accept;
  // The loading list needs Accept so the repeated 7 can load.
  for (const auto& [name, value] : list.StoredProperties()) EXPECT_TRUE(loaded.LoadProperty(name, value));
  EXPECT_EQ(loaded.Values(), list.Values());
  EXPECT_EQ(loaded.Min(), -5);
  EXPECT_EQ(loaded.Max(), 10);
  // A bad value or name changes nothing; a value out of range is the usual error.
  EXPECT_FALSE(loaded.LoadProperty("Integers", "1 x"));
  EXPECT_FALSE(loaded.LoadProperty("Count", "1"));
  EXPECT_EQ(loaded.Count(), 3);
  // 11 is outside the loaded range -5..10, so it throws and the count stays 3.
  EXPECT_THROW(loaded.LoadProperty("Integers", "11"), IntegerListError);
  EXPECT_EQ(loaded.Count(), 3);
}

}  // namespace
}  // namespace velmora
