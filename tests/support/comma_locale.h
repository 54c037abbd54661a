#pragma once

#include <locale>
#include <string>

namespace testing_support {

// While alive, the process's C++ locale writes "1.234,5", as a device set to a comma-decimal language
// would.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {}
  ~CommaDecimalLocale() { std::locale::global(previous_); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

 private:
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::locale previous_;
};

}  // namespace testing_support
