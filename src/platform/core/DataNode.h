// A parsed data value (what a JSON file of templates, scenes or settings holds) that remembers the line
// it came from, so a bad value can be reported as `file:line: what is wrong`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shackle {

struct DataNode {
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Kind kind = Kind::Null;
  int line = 0;
  bool boolean = false;
  double number = 0.0;
  bool isInteger = false;  // written without fraction or exponent
  int64_t integer = 0;
  std::string text;
  std::vector<DataNode> items;                            // arrays
  std::vector<std::pair<std::string, DataNode>> members;  // objects, in file order

  bool IsNull() const { return kind == Kind::Null; }
  bool IsBool() const { return kind == Kind::Bool; }
  bool IsNumber() const { return kind == Kind::Number; }
  bool IsString() const { return kind == Kind::String; }
  bool IsArray() const { return kind == Kind::Array; }
  bool IsObject() const { return kind == Kind::Object; }

  // The member of an object with this key, or null.
  const DataNode* Member(const std::string& key) const {
    for (const auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }

  static const char* KindName(Kind k) {
    switch (k) {
      case Kind::Null: return "null";
      case Kind::Bool: return "a boolean";
      case Kind::Number: return "a number";
      case Kind::String: return "a string";
      case Kind::Array: return "an array";
      case Kind::Object: return "an object";
    }
    return "?";
  }
};

}  // namespace shackle
