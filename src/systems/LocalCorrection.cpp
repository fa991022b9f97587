/*
 * Reads one direction of a comma-separated local correction into a LocalCorrection and applies it
 * to a point. ParseLocalCorrection checks the item count against the term count before reading
 * either block. ApplyLocalCorrection does nothing until a successful parse has filled the terms.
 */
#include "systems/LocalCorrection.h"

#include <cmath>
#include <string>

#include "common/Numbers.h"

namespace velmora {
namespace {

constexpr char kItemSeparator = ',';
// Item 0 is unused, item 1 is the term count, the source block starts at 2.
constexpr std::size_t kCountItem = 1;
constexpr std::size_t kFirstBlockItem = 2;
// s, x0, y0, X0, Y0 in front of the coefficients of each block.
constexpr std::size_t kBlockHeaderItems = 5;
constexpr std::size_t kMinimumItems = 12;

// Every separator ends an item, so empty text gives one empty item, and "1,,2," gives four items
// with the second and the last empty.
std::vector<std::string_view> SplitItems(std::string_view text) {
  std::vector<std::string_view> items;
  while (true) {
    const auto end = text.find(kItemSeparator);
    items.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

// Items per text for n terms: 2 leading items and two blocks of 5 + 2n.
std::size_t ExpectedItems(std::size_t n) { return 4 * n + kMinimumItems; }

}  // namespace

bool ParseLocalCorrection(std::string_view text, LocalCorrectionEnd end, LocalCorrection& out) {
  // Cleared first, so every early false leaves `out` without terms.
  out = LocalCorrection{};
  const std::vector<std::string_view> items = SplitItems(text);
  if (items.size() < kMinimumItems) return false;
  const long double count = ParseNumber(items[kCountItem]);
  // A NaN count fails the range test, and 2.5 fails the floor test.
  if (!(count >= 0 && count <= kMaxLocalCorrectionTerms) || count != std::floor(count)) {
    return false;
  }
  const auto n = static_cast<std::size_t>(count);
  // For n = 1 this is 16 items: items 0 and 1, the source block at 2..8, and the target block at
  // 9..15.
  if (items.size() != ExpectedItems(n)) return false;

  const std::size_t blockSize = kBlockHeaderItems + 2 * n;
  // With n = 2 each block has 9 items, so the target block starts at item 11.
  std::size_t at = kFirstBlockItem + (end == LocalCorrectionEnd::Target ? blockSize : 0);
  auto next = [&]() { return static_cast<double>(ParseNumber(items[at++])); };
  LocalCorrection read;
  read.Scale = next();
  read.CentreX = next();
  read.CentreY = next();
  read.OffsetX = next();
  read.OffsetY = next();
  read.Terms.resize(n);
  for (auto& term : read.Terms) {
    term.re = next();
    term.im = next();
  }
  out = std::move(read);
  return true;
}

void ApplyLocalCorrection(const LocalCorrection& correction, double& X, double& Y) {
  // This guard also keeps front() from reading an empty vector.
  if (!correction.HasTerms()) return;
  const Tcomplex z{(X - correction.CentreX) * correction.Scale,
                   (Y - correction.CentreY) * correction.Scale};
  Tcomplex sum = correction.Terms.front();
  Tcomplex power = z;
  const int last = correction.TermCount() - 1;
  for (int k = 1; k <= last; ++k) {
    sum = Add(sum, Multiply(correction.Terms[k], power));
    // With three terms the power goes z, then z², and the last squaring is skipped, giving c0 +
    // c1·z + c2·z².
    if (k < last) power = Multiply(power, power);
  }
  X = correction.OffsetX + sum.re;
  Y = correction.OffsetY + sum.im;
}

}  // namespace velmora
