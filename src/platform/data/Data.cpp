// JSON parsing with line numbers (nlohmann's SAX parser over a line-counting input), and the object
// builder that turns a parsed file into prototype objects.
#include "platform/data/Data.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/Engine.h"

namespace shackle {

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
        duplicateError_ = "key \"" + pendingKey_ + "\" appears twice";
        duplicateLine_ = keyLine_;
        return false;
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
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    syntaxError_ = ex.what();
    // nlohmann's message starts "[json.exception.parse_error.101] parse error at line 3, column 5: ...";
    // the line is reported by us, so keep what follows the last ": " prefix of the location.
    size_t colon = syntaxError_.find(": ");
    if (colon != std::string::npos) syntaxError_ = syntaxError_.substr(colon + 2);
    return false;
  }

  const std::string& SyntaxError() const { return syntaxError_; }
  const std::string& DuplicateError() const { return duplicateError_; }
  int DuplicateLine() const { return duplicateLine_; }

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
  bool Open(DataNode&& n) {
    n.line = counter_.lastTokenLine;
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
  std::string duplicateError_;
  int duplicateLine_ = 0;
};

std::string At(const std::string& file, int line, const std::string& message) {
  return file + ":" + std::to_string(line) + ": " + message;
}

// Object paths and templates for one file being built.
class FileContext : public LoadContext {
 public:
  FileContext(Engine& engine, std::vector<SceneObject*>& roots) : engine_(engine), roots_(roots) {}

  SceneObject* ResolveObject(const std::string& path, std::string& error) override {
    std::string_view rest = path;
    size_t slash = rest.find('/');
    std::string_view first = rest.substr(0, slash);
    SceneObject* current = nullptr;
    int matches = 0;
    for (SceneObject* r : roots_)
      if (r->Name() == first) {
        current = r;
        ++matches;
      }
    if (matches == 0) {
      error = "no object \"" + std::string(first) + "\" at the top of this file (reference \"" + path + "\")";
      return nullptr;
    }
    if (matches > 1) {
      error = "reference \"" + path + "\" is ambiguous: several objects are named \"" + std::string(first) + "\"";
      return nullptr;
    }
    while (slash != std::string_view::npos) {
      rest.remove_prefix(slash + 1);
      slash = rest.find('/');
      std::string_view part = rest.substr(0, slash);
      SceneObject* next = nullptr;
      matches = 0;
      for (SceneObject* c : current->Children())
        if (c->Name() == part) {
          next = c;
          ++matches;
        }
      if (matches == 0) {
        error = "reference \"" + path + "\": \"" + current->Name() + "\" has no child \"" + std::string(part) + "\"";
        return nullptr;
      }
      if (matches > 1) {
        error = "reference \"" + path + "\" is ambiguous: \"" + current->Name() + "\" has several children named \"" +
                std::string(part) + "\"";
        return nullptr;
      }
      current = next;
    }
    return current;
  }

  SceneObject* ResolveTemplate(const std::string& name, std::string& error) override {
    return engine_.FindTemplate(name, &error);
  }

  Engine& GetEngine() override { return engine_; }

 private:
  Engine& engine_;
  std::vector<SceneObject*>& roots_;
};

struct PendingFields {
  Component* component;
  const DataNode* node;
};

const std::set<std::string> kObjectKeys = {"name",  "tag",      "layer",      "active",  "position",
                                           "rotation", "scale", "template", "components", "children"};

class Builder {
 public:
  Builder(Engine& engine, const std::string& file) : engine_(engine), file_(file) {}

  void Fail(int line, const std::string& message) {
    if (errors_.size() < 20) errors_.push_back(At(file_, line, message));
  }
  bool Failed() const { return !errors_.empty(); }
  std::string Errors() const {
    std::string all;
    for (const auto& e : errors_) all += (all.empty() ? "" : "\n") + e;
    return all;
  }

  bool ReadVector(const DataNode& n, const char* what, Vector3& out) {
    if (n.IsArray() && n.items.size() == 3 && n.items[0].IsNumber() && n.items[1].IsNumber() && n.items[2].IsNumber()) {
      out = {float(n.items[0].number), float(n.items[1].number), float(n.items[2].number)};
      return true;
    }
    Fail(n.line, std::string("\"") + what + "\" must be an array of 3 numbers");
    return false;
  }

  SceneObject* BuildObject(const DataNode& n, SceneObject* parent) {
    if (!n.IsObject()) {
      Fail(n.line, "an object must be written as {...}");
      return nullptr;
    }
    for (const auto& [key, value] : n.members)
      if (!kObjectKeys.count(key)) Fail(value.line, "unknown object key \"" + key + "\"");
    const DataNode* name = n.Member("name");
    if (!name || !name->IsString() || name->text.empty()) {
      Fail(name ? name->line : n.line, "an object needs a \"name\" text");
      return nullptr;
    }

    SceneObject* object = nullptr;
    if (const DataNode* tpl = n.Member("template")) {
      if (!tpl->IsString()) {
        Fail(tpl->line, "\"template\" must be a text");
        return nullptr;
      }
      std::string why;
      SceneObject* source = engine_.FindTemplate(tpl->text, &why);
      if (!source) {
        Fail(tpl->line, why);
        return nullptr;
      }
      object = &engine_.CopyAsPrototype(*source, parent);
      object->SetName(name->text);
    } else {
      object = &engine_.CreatePrototype(name->text, parent);
    }

    if (const DataNode* tag = n.Member("tag")) {
      if (tag->IsString()) object->SetTag(tag->text);
      else Fail(tag->line, "\"tag\" must be a text");
    }
    if (const DataNode* layer = n.Member("layer")) {
      if (layer->IsNumber() && layer->isInteger && layer->integer >= 0 && layer->integer <= 31)
        object->SetLayer(int(layer->integer));
      else
        Fail(layer->line, "\"layer\" must be a whole number from 0 to 31");
    }
    if (const DataNode* active = n.Member("active")) {
      if (active->IsBool()) object->SetActive(active->boolean);
      else Fail(active->line, "\"active\" must be true or false");
    }
    Vector3 v;
    if (const DataNode* p = n.Member("position"); p && ReadVector(*p, "position", v)) object->SetLocalPosition(v);
    if (const DataNode* r = n.Member("rotation"); r && ReadVector(*r, "rotation", v)) object->SetLocalEulerAngles(v);
    if (const DataNode* s = n.Member("scale"); s && ReadVector(*s, "scale", v)) object->SetLocalScale(v);

    if (const DataNode* components = n.Member("components")) {
      if (!components->IsArray()) {
        Fail(components->line, "\"components\" must be an array");
      } else {
        for (const DataNode& c : components->items) BuildComponent(c, *object);
      }
    }
    if (const DataNode* children = n.Member("children")) {
      if (!children->IsArray()) {
        Fail(children->line, "\"children\" must be an array");
      } else {
        for (const DataNode& c : children->items) BuildObject(c, object);
      }
    }
    return object;
  }

  void BuildComponent(const DataNode& n, SceneObject& object) {
    if (!n.IsObject()) {
      Fail(n.line, "a component must be written as {\"type\": ..., fields}");
      return;
    }
    const DataNode* type = n.Member("type");
    if (!type || !type->IsString()) {
      Fail(n.line, "a component needs a \"type\" text");
      return;
    }
    const ComponentClass* cls = ComponentRegistry::Instance().Find(type->text);
    if (!cls) {
      Fail(type->line, "unknown component \"" + type->text + "\"");
      return;
    }
    // On a template copy, the first component of this type takes the field values.
    Component* target = nullptr;
    for (const auto& existing : object.Components())
      if (&existing->Class() == cls && !claimed_.count(existing.get())) {
        target = existing.get();
        break;
      }
    if (!target) {
      if (!cls->create) {
        Fail(type->line, "component \"" + type->text + "\" cannot be made from data");
        return;
      }
      target = &engine_.AttachComponent(object, cls->create(), *cls);
    }
    claimed_.insert(target);
    pending_.push_back({target, &n});
  }

  // Field values are read once every object of the file exists, so references may point forwards.
  void ReadFields(LoadContext& ctx) {
    for (const PendingFields& p : pending_) {
      const ComponentClass& cls = p.component->Class();
      for (const auto& [key, value] : p.node->members) {
        if (key == "type") continue;
        if (key == "enabled") {
          if (value.IsBool()) p.component->SetEnabled(value.boolean);
          else Fail(value.line, cls.name + ".enabled must be true or false");
          continue;
        }
        const FieldInfo* field = cls.FindField(key);
        if (!field) {
          Fail(value.line, cls.name + " has no field \"" + key + "\"");
          continue;
        }
        std::string why;
        if (!field->read(*p.component, value, ctx, why)) Fail(value.line, cls.name + "." + key + ": " + why);
      }
    }
  }

 private:
  Engine& engine_;
  const std::string& file_;
  std::vector<std::string> errors_;
  std::vector<PendingFields> pending_;
  std::set<Component*> claimed_;
};

std::string ReadWholeFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  if (!ok) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Template names come from data: keep them inside assets/templates.
bool IsSafeAssetName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::string_view rest = name;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

bool ParseData(const std::string& text, const std::string& fileName, DataNode& out, std::string& error) {
  LineCounter counter;
  out = DataNode{};
  NodeBuilder builder(counter, out);
  const char* begin = text.data();
  CountingIterator first(begin, &counter), last(begin + text.size(), &counter);
  bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, true);
  if (ok) return true;
  if (!builder.DuplicateError().empty())
    error = At(fileName, builder.DuplicateLine(), builder.DuplicateError());
  else
    error = At(fileName, counter.line, builder.SyntaxError().empty() ? "malformed JSON" : builder.SyntaxError());
  return false;
}

bool ReadDataFile(const std::string& path, DataNode& out, std::string& error) {
  bool ok = false;
  std::string text = ReadWholeFile(path, ok);
  if (!ok) {
    error = path + ": cannot be read";
    return false;
  }
  return ParseData(text, path, out, error);
}

bool BuildObjects(Engine& engine, const DataNode& file, const std::string& fileName,
                  std::vector<SceneObject*>& roots, std::string& error) {
  roots.clear();
  Builder builder(engine, fileName);
  const DataNode* objects = file.IsObject() ? file.Member("objects") : nullptr;
  if (!objects || !objects->IsArray()) {
    error = At(fileName, file.line, "expected {\"objects\": [...]}");
    return false;
  }
  for (const auto& [key, value] : file.members)
    if (key != "objects") builder.Fail(value.line, "unknown key \"" + key + "\"");
  for (const DataNode& n : objects->items)
    if (SceneObject* root = builder.BuildObject(n, nullptr)) roots.push_back(root);
  FileContext ctx(engine, roots);
  if (!builder.Failed()) builder.ReadFields(ctx);
  if (builder.Failed()) {
    for (SceneObject* root : roots) engine.DestroyPrototype(*root);
    roots.clear();
    error = builder.Errors();
    return false;
  }
  return true;
}

bool LoadSceneFile(Engine& engine, const std::string& path, std::string& error) {
  DataNode file;
  if (!ReadDataFile(path, file, error)) return false;
  std::vector<SceneObject*> roots;
  if (!BuildObjects(engine, file, path, roots, error)) return false;
  for (SceneObject* root : roots) engine.BringToLife(*root);
  return true;
}

bool UseAssets(Engine& engine, const std::string& assetsDir, std::string& error) {
  // Templates being loaded, to refuse a template that includes itself.
  auto loading = std::make_shared<std::set<std::string>>();
  engine.SetTemplateLoader([assetsDir, loading](Engine& e, const std::string& name, std::string& why) -> SceneObject* {
    if (!IsSafeAssetName(name)) {
      why = "template name \"" + name + "\" is not a plain path under assets/templates";
      return nullptr;
    }
    if (loading->count(name)) {
      why = "template \"" + name + "\" includes itself";
      return nullptr;
    }
    std::string path = assetsDir + "/templates/" + name + ".json";
    DataNode file;
    if (!ReadDataFile(path, file, why)) {
      why = "no template \"" + name + "\" (" + path + " cannot be read)";
      return nullptr;
    }
    loading->insert(name);
    std::vector<SceneObject*> roots;
    bool ok = BuildObjects(e, file, path, roots, why);
    loading->erase(name);
    if (!ok) return nullptr;
    if (roots.size() != 1) {
      for (SceneObject* r : roots) e.DestroyPrototype(*r);
      why = path + ":1: a template file holds exactly one top-level object";
      return nullptr;
    }
    return roots.front();
  });
  engine.SetSceneBuilder([assetsDir](Engine& e, const std::string& name, std::string& why) {
    if (!IsSafeAssetName(name)) {
      why = "scene name \"" + name + "\" is not a plain path under assets/scenes";
      return false;
    }
    return LoadSceneFile(e, assetsDir + "/scenes/" + name + ".json", why);
  });
  std::string indexPath = assetsDir + "/scenes/index.json";
  DataNode index;
  if (!ReadDataFile(indexPath, index, error)) return false;
  const DataNode* scenes = index.Member("scenes");
  if (!scenes || !scenes->IsArray()) {
    error = At(indexPath, index.line, "expected {\"scenes\": [names...]}");
    return false;
  }
  std::vector<std::string> names;
  for (const DataNode& s : scenes->items) {
    if (!s.IsString()) {
      error = At(indexPath, s.line, "scene names are texts");
      return false;
    }
    names.push_back(s.text);
  }
  engine.SetSceneList(std::move(names));
  return true;
}

}  // namespace shackle
