/*
 * Implements a vector-backed list of 32-bit integers with an optional inclusive range, a
 * duplicates policy and an optional ascending order. Each mutator checks its arguments with
 * CheckIndex and CheckRange before touching values_. When sorted_ is set, SetItem, Add and Insert
 * re-sort with SortValues afterwards, so IndexOf can binary search. StoredProperties and
 * LoadProperty turn Min, Max and the values into name/text pairs and back.
 */
#include "common/IntegerList.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace velmora {

// Min equal to Max switches the check off entirely; with both at 5, a value of 7 still passes.
void TIntegerList::CheckRange(std::int32_t value) const {
  if (min_ != max_ && (value < min_ || value > max_))
    throw IntegerListError("Value must be within " + std::to_string(min_) + ".." +
                           std::to_string(max_));
}

// The limit is exclusive, so Insert passes Count()+1 to allow appending at index Count.
void TIntegerList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit)
    throw IntegerListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TIntegerList::SortValues() { std::sort(values_.begin(), values_.end()); }

int TIntegerList::GetItem(int index) const {
  CheckIndex(index, Count());
  return values_[static_cast<std::size_t>(index)];
}

void TIntegerList::SetItem(int index, std::int32_t value) {
  CheckIndex(index, Count());
  CheckRange(value);
  values_[static_cast<std::size_t>(index)] = value;
  // Re-sorting can move the new value, so it may no longer sit at `index`.
  if (sorted_) SortValues();
}

void TIntegerList::SetMin(std::int32_t value) {
  for (auto v : values_)
    if (v < value)
      throw IntegerListError("Unable to set new minimum value.\rList contains values below " +
                             std::to_string(value));
  // All values are checked before min_ changes, so a throw leaves the range untouched.
  min_ = value;
  // Example: range 0..10 and SetMin(15) with every value at least 15 gives 15..15, which turns
  // range checks off.
  if (min_ > max_) max_ = min_;
}

void TIntegerList::SetMax(std::int32_t value) {
  for (auto v : values_)
    if (v > value)
      throw IntegerListError("Unable to set new maximum value.\rList contains values above " +
                             std::to_string(value));
  max_ = value;
  if (max_ < min_) min_ = max_;
}

void TIntegerList::SetSorted(bool sorted) {
  // Sorting only happens on the false-to-true change; switching sorting off keeps the current
  // order.
  if (sorted && !sorted_) SortValues();
  sorted_ = sorted;
}

int TIntegerList::Add(std::int32_t value) {
  CheckRange(value);
  // The duplicate lookup runs before push_back, so a rejected or ignored value never enters the
  // list.
  if (Duplicates != DuplicatesPolicy::Accept) {
    const int existing = IndexOf(value);
    if (existing >= 0) {
      if (Duplicates == DuplicatesPolicy::Ignore) return existing;
      throw IntegerListError("Value " + std::to_string(value) +
                             " already exists in the no duplicates list");
    }
  }
  values_.push_back(value);
  if (!sorted_) return Count() - 1;
  SortValues();
  // lower_bound returns the first equal element, so under Accept, sorted [1,3,3] plus Add(3)
  // returns 1, not 3.
  return IndexOf(value);
}

void TIntegerList::AddIntegers(const TIntegerList& other) {
  // Each value passes this list's range and duplicates policy; values added before one that throws
  // stay in the list.
  for (auto v : other.values_) Add(v);
}

void TIntegerList::Insert(int index, std::int32_t value) {
  CheckIndex(index, Count() + 1);
  CheckRange(value);
  values_.insert(values_.begin() + index, value);
  if (sorted_) SortValues();
}

void TIntegerList::Delete(int index) {
  CheckIndex(index, Count());
  values_.erase(values_.begin() + index);
}

void TIntegerList::Exchange(int i, int j) {
  CheckIndex(i, Count());
  CheckIndex(j, Count());
  std::swap(values_[static_cast<std::size_t>(i)], values_[static_cast<std::size_t>(j)]);
}

void TIntegerList::Move(int from, int to) {
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  // The value is copied out before the erase, which shifts later elements. Example: [a,b,c] with
  // Move(0,2) erases to [b,c] and then inserts at 2, giving [b,c,a].
  const auto value = values_[static_cast<std::size_t>(from)];
  values_.erase(values_.begin() + from);
  values_.insert(values_.begin() + to, value);
}

int TIntegerList::IndexOf(std::int32_t value) const {
  if (sorted_) {
    const auto it = std::lower_bound(values_.begin(), values_.end(), value);
    return it != values_.end() && *it == value ? static_cast<int>(it - values_.begin()) : -1;
  }
  // Scanning from the end makes an unsorted list report the last matching index.
  for (int i = Count() - 1; i >= 0; --i)
    if (values_[static_cast<std::size_t>(i)] == value) return i;
  return -1;
}

// Copy assignment takes values, range, order and the Duplicates policy alike.
void TIntegerList::Assign(const TIntegerList& other) { *this = other; }

std::vector<std::string> TIntegerList::AssignTo() const {
  std::vector<std::string> lines;
  for (auto v : values_) lines.push_back(std::to_string(v));
  return lines;
}

std::vector<std::pair<std::string, std::string>> TIntegerList::StoredProperties() const {
  std::vector<std::pair<std::string, std::string>> stored;
  if (min_ != 0) stored.emplace_back("Min", std::to_string(min_));
  if (max_ != 0) stored.emplace_back("Max", std::to_string(max_));
  if (!values_.empty()) {
    std::string integers;
    for (auto v : values_) integers += (integers.empty() ? "" : " ") + std::to_string(v);
    stored.emplace_back("Integers", integers);
  }
  return stored;
}

bool TIntegerList::LoadProperty(const std::string& name, const std::string& value) {
  std::vector<std::int32_t> numbers;
  std::istringstream words(value);
  // Every word is parsed before anything changes, so one bad word returns false with the list
  // untouched. from_chars rejects a leading "+" and values outside int32.
  for (std::string word; words >> word;) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error != std::errc() || end != word.data() + word.size()) return false;
    numbers.push_back(number);
  }
  if (name == "Min" || name == "Max") {
    // An empty or multi-word value for Min or Max is refused.
    if (numbers.size() != 1) return false;
    name == "Min" ? SetMin(numbers[0]) : SetMax(numbers[0]);
    return true;
  }
  if (name != "Integers") return false;
  // The copy keeps range, policy and order, so loaded values are filtered like Add. A throw only
  // discards the copy, and duplicates collapse under Ignore.
  TIntegerList loaded = *this;
  loaded.values_.clear();
  for (auto v : numbers) loaded.Add(v);
  *this = std::move(loaded);
  return true;
}

}  // namespace velmora
