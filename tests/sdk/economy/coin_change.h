#pragma once

#include <ostream>

namespace economy_test {

// One raise of the economy's TotalCoinsChanged, as a test notes it.
struct CoinChange {
  int oldAmount;
  int newAmount;
  friend bool operator==(const CoinChange&, const CoinChange&) = default;
};

inline void PrintTo(const CoinChange& change, std::ostream* os) { *os << change.oldAmount << "->" << change.newAmount; }

}  // namespace economy_test
