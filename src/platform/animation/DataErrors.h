// Collects the problems of one animation data file as "file:line: what is wrong" lines, with small
// typed readers that report a wrong kind of value at its line.
#pragma once

#include <string>
#include <vector>

#include "platform/core/DataNode.h"

namespace shackle {

class DataErrors {
 public:
  explicit DataErrors(std::string fileName) : fileName_(std::move(fileName)) {}

  void Fail(int line, const std::string& message) {
    lines_.push_back(fileName_ + ":" + std::to_string(line) + ": " + message);
  }
  // True when nothing failed.
  bool Finish() const { return lines_.empty(); }
  std::string Text() const {
    std::string text;
    for (const std::string& l : lines_) {
      if (!text.empty()) text += '\n';
      text += l;
    }
    return text;
  }

  bool Text(const DataNode& n, std::string& out) {
    if (!n.IsString()) return Wrong(n, "a text");
    out = n.text;
    return true;
  }
  bool Bool(const DataNode& n, bool& out) {
    if (!n.IsBool()) return Wrong(n, "true or false");
    out = n.boolean;
    return true;
  }
  bool Number(const DataNode& n, float& out) {
    if (!n.IsNumber()) return Wrong(n, "a number");
    out = float(n.number);
    return true;
  }
  bool Positive(const DataNode& n, float& out) {
    if (!Number(n, out)) return false;
    if (out > 0.0f) return true;
    Fail(n.line, "expected a number above 0");
    return false;
  }
  bool NonNegative(const DataNode& n, float& out) {
    if (!Number(n, out)) return false;
    if (out >= 0.0f) return true;
    Fail(n.line, "expected a number of at least 0");
    return false;
  }

 private:
  bool Wrong(const DataNode& n, const char* wanted) {
    Fail(n.line, std::string("expected ") + wanted + ", found " + DataNode::KindName(n.kind));
    return false;
  }
  std::string fileName_;
  std::vector<std::string> lines_;
};

}  // namespace shackle
