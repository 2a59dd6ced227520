// Seeded mutations of a text for the fuzz tests of the readers: bytes flipped, inserted, deleted and
// duplicated, deep nesting and numbers past a double. The same seed gives the same inputs, so a
// failure is replayed by its index. SHACKLE_FUZZ_INPUTS sets how many inputs a run tries (longer
// runs by hand: SHACKLE_FUZZ_INPUTS=200000 ctest -R Fuzz).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace shackle::testing {

inline int FuzzInputs(int byDefault) {
  const char* text = std::getenv("SHACKLE_FUZZ_INPUTS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : byDefault;
}

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : random_(seed) {}

  // A copy of `seed` with one to eight mutations.
  std::string Mutate(const std::string& seed) {
    std::string text = seed;
    int count = Pick(1, 8);
    for (int i = 0; i < count; ++i) MutateOnce(text);
    return text;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  size_t Where(const std::string& text) { return text.empty() ? 0 : size_t(Pick(0, int(text.size()) - 1)); }

  void MutateOnce(std::string& text) {
    // Characters that matter to JSON turn up more often than chance would give them.
    static const char kSyntax[] = "{}[]\":,.-+eE0123456789 \n/*tfn\\";
    switch (Pick(0, 7)) {
      case 0:
        if (!text.empty()) text[Where(text)] ^= char(1 << Pick(0, 7));
        break;
      case 1:
        text.insert(Where(text), 1, kSyntax[Pick(0, int(sizeof kSyntax) - 2)]);
        break;
      case 2:
        if (!text.empty()) text.erase(Where(text), size_t(Pick(1, 16)));
        break;
      case 3: {  // a run of the text written twice
        if (text.empty()) break;
        size_t at = Where(text);
        text.insert(at, text.substr(at, size_t(Pick(1, 64))));
        break;
      }
      case 4:  // deep nesting
        text.insert(Where(text), std::string(size_t(Pick(100, 5000)), Pick(0, 1) ? '[' : '{'));
        break;
      case 5: {  // a number too large for a double, or a long run of digits
        static const char* kNumbers[] = {"1e400", "-1e999", "123456789012345678901234567890", "1e-400", "-0"};
        text.insert(Where(text), kNumbers[Pick(0, 4)]);
        break;
      }
      case 6:  // cut short
        text.resize(Where(text));
        break;
      case 7:
        text.insert(Where(text), 1, char(Pick(0, 255)));
        break;
    }
  }

  std::mt19937_64 random_;
};

}  // namespace shackle::testing
