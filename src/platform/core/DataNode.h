// A parsed data value (what a JSON file of templates, scenes or settings holds) that remembers the line
// it came from, so a bad value can be reported as `file:line: what is wrong`, and the one reader every
// JSON file of the game goes through.
//
// The reader allows comments, refuses a key written twice in one object, a number too large for a
// double (1e400) and nesting deeper than kMaxDataNesting arrays and objects, each as
// `file:line: message`. Nodes are destroyed without recursion, so no input can exhaust the stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shackle {

struct DataNode {
  DataNode() = default;
  DataNode(const DataNode&) = default;
  DataNode(DataNode&&) noexcept = default;
  DataNode& operator=(const DataNode&) = default;
  DataNode& operator=(DataNode&&) noexcept = default;
  ~DataNode();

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

// How deep arrays and objects may nest in one file: room for the deepest object tree the builder takes
// (kMaxObjectDepth objects, two levels each: the object and its "children" array), and shallow enough
// that nothing reading the tree runs out of stack.
inline constexpr int kMaxDataNesting = 1024;

// Where a text failed to read: its line (from 1) and what is wrong, without the file's name.
struct DataFault {
  int line = 0;
  std::string message;
};

// Parses JSON text (comments allowed) into nodes that carry their line numbers.
bool ParseDataText(std::string_view text, DataNode& out, DataFault& fault);
// As ParseDataText, for files where each value stands alone (remote configuration): a number past a
// double reads as null and is listed in `overflows` (its line and message) instead of refusing the file.
bool ParseDataTextKeepingOverflows(std::string_view text, DataNode& out, DataFault& fault,
                                   std::vector<DataFault>& overflows);
// As ParseDataText; on failure `error` reads "file:line: message".
bool ParseData(const std::string& text, const std::string& fileName, DataNode& out, std::string& error);
// Reads and parses a whole file; "path: cannot be read" when it cannot be opened.
bool ReadDataFile(const std::string& path, DataNode& out, std::string& error);
// Reads a whole file as it is; false with "path: cannot be read".
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

// The one error form of data files: "file:line: message".
std::string DataError(const std::string& file, int line, const std::string& message);

}  // namespace shackle
