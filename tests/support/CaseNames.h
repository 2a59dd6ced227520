// Readable names for the cases of a value-parameterised test, so test lists and CTest show
// "Table/PowerGroups.TakeTheFirstEquippedKeyOfEach/TwoBallsWinOverTheLongRope" rather than an index.
// Give the case type a PrintTo (or a `name`), then pass PrintedName{} to INSTANTIATE_TEST_SUITE_P.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace shackle::testing {

// Letters and digits of `text` in CapitalisedWords; a '.' between digits becomes '_', a leading '-'
// of a number "Minus". gtest names allow nothing else.
inline std::string CaseName(std::string_view text) {
  std::string name;
  bool capital = true;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool nextIsDigit = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (std::isalnum(c)) {
      name += capital ? char(std::toupper(c)) : char(c);
      capital = false;
    } else if (c == '.' && nextIsDigit && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
      name += '_';
    } else if (c == '\'') {
      // "the table's start" reads as TheTablesStart
    } else if (c == '-' && nextIsDigit) {
      name += "Minus";
    } else {
      capital = true;
    }
  }
  return name.empty() ? "Case" : name;
}

// Names each case by its printed form.
struct PrintedName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return CaseName(::testing::PrintToString(info.param));
  }
};

}  // namespace shackle::testing
