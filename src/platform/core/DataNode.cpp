// The reader of every JSON file the game loads: nlohmann's SAX parser over a line-counting input,
// building DataNodes that remember their lines, with the limits the header names.
#include "platform/core/DataNode.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

namespace shackle {

DataNode::~DataNode() {
  if (items.empty() && members.empty()) return;
  // Children are moved into a list and taken apart one by one, so a deep tree never nests destructors.
  std::vector<DataNode> pending;
  auto takeChildren = [&pending](DataNode& n) {
    for (DataNode& item : n.items) pending.push_back(std::move(item));
    for (auto& member : n.members) pending.push_back(std::move(member.second));
    n.items.clear();
    n.members.clear();
  };
  takeChildren(*this);
  while (!pending.empty()) {
    DataNode n = std::move(pending.back());
    pending.pop_back();
    takeChildren(n);
  }
}

std::string DataError(const std::string& file, int line, const std::string& message) {
  return file + ":" + std::to_string(line) + ": " + message;
}

namespace {

// An input iterator over text that remembers the line of the last non-blank character read, which is
// where the token the parser just finished stands (the parser reads at most one blank ahead).
struct LineCounter {
  int line = 1;
  int lastTokenLine = 1;
};

class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* p, LineCounter* counter) : p_(p), counter_(counter) {}
  const char& operator*() const { return *p_; }
  CountingIterator& operator++() {
    char c = *p_;
    if (c == '\n') {
      counter_->line++;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      counter_->lastTokenLine = counter_->line;
    }
    ++p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
  bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

 private:
  const char* p_ = nullptr;
  LineCounter* counter_ = nullptr;
};

class NodeBuilder {
 public:
  using json = nlohmann::json;
  NodeBuilder(LineCounter& counter, DataNode& root) : counter_(counter), root_(root) {}

  bool null() { return Value(DataNode{}); }
  bool boolean(bool b) {
    DataNode n;
    n.kind = DataNode::Kind::Bool;
    n.boolean = b;
    return Value(std::move(n));
  }
  bool number_integer(json::number_integer_t v) { return Integer(int64_t(v)); }
  bool number_unsigned(json::number_unsigned_t v) {
    if (v > uint64_t(INT64_MAX)) return Float(double(v));
    return Integer(int64_t(v));
  }
  bool number_float(json::number_float_t v, const json::string_t&) { return Float(v); }
  bool string(json::string_t& s) {
    DataNode n;
    n.kind = DataNode::Kind::String;
    n.text = std::move(s);
    return Value(std::move(n));
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) {
    DataNode n;
    n.kind = DataNode::Kind::Object;
    return Open(std::move(n));
  }
  bool key(json::string_t& k) {
    pendingKey_ = std::move(k);
    keyLine_ = counter_.lastTokenLine;
    DataNode* top = stack_.back();
    for (const auto& [existing, value] : top->members)
      if (existing == pendingKey_) {
        return Refuse(keyLine_, "key \"" + pendingKey_ + "\" appears twice");
      }
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    DataNode n;
    n.kind = DataNode::Kind::Array;
    return Open(std::move(n));
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
    syntaxError_ = ex.what();
    overflow_ = ex.id == 406;  // out_of_range.406: a number past a double
    errorPosition_ = position;
    errorToken_ = token;
    return false;
  }
  bool Overflowed() const { return overflow_; }
  size_t ErrorPosition() const { return errorPosition_; }
  const std::string& ErrorToken() const { return errorToken_; }

  const std::string& SyntaxError() const { return syntaxError_; }
  // A well-formed text the reader refuses (a key written twice, nesting too deep).
  const std::string& RefusalMessage() const { return refusal_; }
  int RefusalLine() const { return refusalLine_; }

 private:
  bool Integer(int64_t v) {
    DataNode n;
    n.kind = DataNode::Kind::Number;
    n.isInteger = true;
    n.integer = v;
    n.number = double(v);
    return Value(std::move(n));
  }
  bool Float(double v) {
    DataNode n;
    n.kind = DataNode::Kind::Number;
    n.number = v;
    return Value(std::move(n));
  }
  // Places a finished value where it belongs and returns it.
  DataNode* Place(DataNode&& n) {
    if (stack_.empty() && !rootSet_) {
      rootSet_ = true;
      root_ = std::move(n);
      return &root_;
    }
    DataNode* top = stack_.back();
    if (top->IsArray()) {
      top->items.push_back(std::move(n));
      return &top->items.back();
    }
    // Members keep the line of their key, so "field": value reports where the field is written.
    n.line = keyLine_;
    top->members.emplace_back(std::move(pendingKey_), std::move(n));
    return &top->members.back().second;
  }
  bool Value(DataNode&& n) {
    n.line = counter_.lastTokenLine;
    Place(std::move(n));
    return true;
  }
  bool Refuse(int line, std::string message) {
    refusal_ = std::move(message);
    refusalLine_ = line;
    return false;
  }
  bool Open(DataNode&& n) {
    n.line = counter_.lastTokenLine;
    if (stack_.size() >= size_t(kMaxDataNesting))
      return Refuse(n.line, "arrays and objects nest deeper than " + std::to_string(kMaxDataNesting) + " levels");
    stack_.push_back(Place(std::move(n)));
    return true;
  }

  LineCounter& counter_;
  DataNode& root_;
  bool rootSet_ = false;
  std::vector<DataNode*> stack_;
  std::string pendingKey_;
  int keyLine_ = 0;
  std::string syntaxError_;
  bool overflow_ = false;
  size_t errorPosition_ = 0;
  std::string errorToken_;
  std::string refusal_;
  int refusalLine_ = 0;
};


// nlohmann's messages start "[json.exception.parse_error.101] parse error at line 3, column 5: ..." or
// "[json.exception.out_of_range.406] number overflow ...": the line is reported by us, so keep only what
// a person needs.
std::string PlainMessage(std::string text) {
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find("] ");
    if (close != std::string::npos) text = text.substr(close + 2);
  }
  if (text.rfind("parse error", 0) == 0) {
    size_t colon = text.find(": ");
    if (colon != std::string::npos) text = text.substr(colon + 2);
  }
  if (text.rfind("number overflow", 0) == 0) text += ": too large for a number";
  return text;
}

}  // namespace

namespace {

// One parse; `overflowAt` says where an overflowing number stands when that was the fault.
bool ParseOnce(std::string_view text, DataNode& out, DataFault& fault, size_t* overflowAt, size_t* overflowLength) {
  LineCounter counter;
  out = DataNode{};
  NodeBuilder builder(counter, out);
  const char* begin = text.data();
  CountingIterator first(begin, &counter), last(begin + text.size(), &counter);
  bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, true);
  if (ok) return true;
  if (!builder.RefusalMessage().empty()) {
    fault = {builder.RefusalLine(), builder.RefusalMessage()};
  } else {
    fault = {counter.line, builder.SyntaxError().empty() ? "malformed JSON" : PlainMessage(builder.SyntaxError())};
  }
  if (builder.Overflowed() && overflowAt) {
    // The parser stands just past the number: it is the last place its text occurs before there.
    size_t at = text.rfind(builder.ErrorToken(), std::min(builder.ErrorPosition(), text.size()));
    *overflowAt = at;
    *overflowLength = builder.ErrorToken().size();
  }
  out = DataNode{};
  return false;
}

}  // namespace

bool ParseDataText(std::string_view text, DataNode& out, DataFault& fault) {
  return ParseOnce(text, out, fault, nullptr, nullptr);
}

bool ParseDataTextKeepingOverflows(std::string_view text, DataNode& out, DataFault& fault,
                                   std::vector<DataFault>& overflows) {
  overflows.clear();
  std::string patched;
  std::string_view current = text;
  for (;;) {
    size_t at = std::string::npos, length = 0;
    if (ParseOnce(current, out, fault, &at, &length)) return true;
    // A number needs five characters at least to pass a double ("2e308"), so "null" fits in its place
    // and every later line keeps its number.
    if (at == std::string::npos || length < 4 || overflows.size() >= 64) return false;
    overflows.push_back(fault);
    if (patched.empty()) patched = std::string(text);
    patched.replace(at, length, "null" + std::string(length - 4, ' '));
    current = patched;
  }
}

bool ParseData(const std::string& text, const std::string& fileName, DataNode& out, std::string& error) {
  DataFault fault;
  if (ParseDataText(text, out, fault)) return true;
  error = DataError(fileName, fault.line, fault.message);
  return false;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool ReadDataFile(const std::string& path, DataNode& out, std::string& error) {
  std::string text;
  return ReadTextFile(path, text, error) && ParseData(text, path, out, error);
}

}  // namespace shackle
