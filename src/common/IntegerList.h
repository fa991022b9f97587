#pragma once
// TIntegerList: a list of 32-bit integers with an optional value range, a
// duplicates policy and an optional sorted order (binary search when sorted).
// Misuse (a value out of range, a forbidden duplicate, a bad index) throws
// IntegerListError with the list's message; the list is left unchanged.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class IntegerListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class DuplicatesPolicy { Ignore, Accept, Error };

class TIntegerList {
 public:
  int Count() const { return static_cast<int>(values_.size()); }
  int GetItem(int index) const;
  // Checks the range; a sorted list is sorted again afterwards.
  void SetItem(int index, std::int32_t value);

  DuplicatesPolicy Duplicates = DuplicatesPolicy::Ignore;

  // No range check while Min equals Max (both 0 at creation).
  std::int32_t Min() const { return min_; }
  std::int32_t Max() const { return max_; }
  // Raising Min above Max raises Max to it; fails when values lie below.
  void SetMin(std::int32_t value);
  // Lowering Max below Min lowers Min to it; fails when values lie above.
  void SetMax(std::int32_t value);

  bool Sorted() const { return sorted_; }
  // Becoming true sorts the values.
  void SetSorted(bool sorted);

  // Adds the value; under Ignore an existing value is not added again and its
  // index is returned. In a sorted list the list is sorted again and the
  // result is IndexOf(value).
  int Add(std::int32_t value);
  void AddIntegers(const TIntegerList& other);
  // Inserts at the index (0..Count); a sorted list is sorted again afterwards.
  void Insert(int index, std::int32_t value);
  void Delete(int index);
  void Exchange(int i, int j);
  void Move(int from, int to);
  void Clear() { values_.clear(); }
  // Unsorted: the last index holding the value; sorted: binary search. -1 when absent.
  int IndexOf(std::int32_t value) const;
  // Takes the values, range, policy and order of another list.
  void Assign(const TIntegerList& other);
  // One decimal line per value.
  std::vector<std::string> AssignTo() const;
  const std::vector<std::int32_t>& Values() const { return values_; }

  // The stored form of the list: "Min" and "Max" when not 0, "Integers" (the
  // values separated by blanks) when the list is not empty, in that order.
  std::vector<std::pair<std::string, std::string>> StoredProperties() const;
  // Takes one stored property back; false for an unknown name or a value
  // that is not a list of integers (the list is then unchanged). Range
  // errors throw as SetMin, SetMax and Add do.
  bool LoadProperty(const std::string& name, const std::string& value);

 private:
  void CheckRange(std::int32_t value) const;
  void CheckIndex(int index, int limit) const;
  void SortValues();

  std::vector<std::int32_t> values_;
  std::int32_t min_ = 0;
  std::int32_t max_ = 0;
  bool sorted_ = false;
};

}  // namespace velmora
