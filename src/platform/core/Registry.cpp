// The component registry and the engine's own field codecs.
#include "platform/core/Registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace shackle {

// Stores the component classes, finds them by name or C++ type, and turns data nodes into field
// values. Registration fills two lookup maps over one owning list, and operations called by name
// go through the class a component reports. The codecs here share a contract: success stores the
// value and returns true, while failure returns false and leaves the field as it was. References
// get a second step, in which a copied tree has its ids swapped for those of the copy.
const FieldInfo* ComponentClass::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* ComponentClass::FindOperation(std::string_view operationName) const {
  for (const OperationInfo& o : operations)
    if (o.name == operationName) return &o;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on the first call, so static initialisers in other source files can register classes in
  // whatever order they run.
  static ComponentRegistry registry;
  return registry;
}

const ComponentClass* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentClass* ComponentRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

ComponentClass& ComponentRegistry::Add(std::unique_ptr<ComponentClass> cls) {
  if (byName_.count(cls->name)) {
    // Two classes under one name would make data files ambiguous: a programming error.
    LogError("component class \"%s\" registered twice", cls->name.c_str());
    std::abort();
  }
  // Taken before the move below empties cls. The maps keep plain pointers, which stay valid as the
  // list grows because each class has its own heap allocation.
  ComponentClass& ref = *cls;
  byName_[ref.name] = &ref;
  byType_[ref.type] = &ref;
  classes_.push_back(std::move(cls));
  return ref;
}

std::vector<const ComponentClass*> ComponentRegistry::All() const {
  std::vector<const ComponentClass*> all;
  for (const auto& c : classes_) all.push_back(c.get());
  return all;
}

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // When demangling fails, the raw type name is used instead.
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Keep the last name of "a::b::Name", leaving template arguments alone.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    // Only a "::" outside angle brackets moves the start: "a::b::Name<c::D>" gives 3, then 6, and
    // so "Name<c::D>".
    if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

// False means only that the name is unknown. An argument of another type still calls the
// operation, with the default its ClassBuilder wrapper supplies: an int given to a float operation
// arrives as 0.0f.
bool CallOperation(Component& component, std::string_view operation, const OperationArgument& argument) {
  const OperationInfo* op = component.Class().FindOperation(operation);
  if (!op) return false;
  op->call(component, argument);
  return true;
}

namespace detail {

bool ExpectKind(const DataNode& node, DataNode::Kind kind, std::string& error) {
  if (node.kind == kind) return true;
  error = std::string("expected ") + DataNode::KindName(kind) + ", found " + DataNode::KindName(node.kind);
  return false;
}

// Numbers are stored as they are checked, so after a failure out may already hold the earlier
// ones.
bool ReadFloats(const DataNode& node, float* out, int count, std::string& error) {
  if (!node.IsArray() || int(node.items.size()) != count) {
    error = "expected an array of " + std::to_string(count) + " numbers";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!node.items[size_t(i)].IsNumber()) {
      error = "expected an array of " + std::to_string(count) + " numbers";
      return false;
    }
    out[i] = float(node.items[size_t(i)].number);
  }
  return true;
}

}  // namespace detail

bool FieldCodec<int>::Read(const DataNode& n, int& v, LoadContext&, std::string& e) {
  if (!detail::ExpectKind(n, DataNode::Kind::Number, e)) return false;
  // The range is tested before narrowing, so 2147483648 is refused instead of wrapping.
  if (!n.isInteger || n.integer < std::numeric_limits<int32_t>::min() ||
      n.integer > std::numeric_limits<int32_t>::max()) {
    e = "expected a whole number that fits in 32 bits";
    return false;
  }
  v = int(n.integer);
  return true;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FieldCodec<Color>::Read(const DataNode& n, Color& v, LoadContext&, std::string& e) {
  if (n.IsString()) {
    const std::string& t = n.text;
    // These two lengths leave whole digit pairs after the '#', which keeps t[i + 1] inside the
    // string below.
    if ((t.size() == 7 || t.size() == 9) && t[0] == '#') {
      float channels[4] = {1, 1, 1, 1};
      bool ok = true;
      for (size_t i = 1, k = 0; i < t.size(); i += 2, ++k) {
        int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        // "#ff8000" gives 1, about 0.502 and 0, with alpha left at 1. A bad digit yields a
        // meaningless channel, but ok then stops it from being used.
        channels[k] = float(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        v = {channels[0], channels[1], channels[2], channels[3]};
        return true;
      }
    }
    e = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
    return false;
  }
  float c[4] = {1, 1, 1, 1};
  // A non-number in the array falls through to the general colour message, which replaces the one
  // from ReadFloats.
  if (n.IsArray() && n.items.size() == 3 && detail::ReadFloats(n, c, 3, e)) {
    v = {c[0], c[1], c[2], 1.0f};
    return true;
  }
  if (n.IsArray() && n.items.size() == 4 && detail::ReadFloats(n, c, 4, e)) {
    v = {c[0], c[1], c[2], c[3]};
    return true;
  }
  e = "expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"";
  return false;
}

bool FieldCodec<ObjectRef>::Read(const DataNode& n, ObjectRef& v, LoadContext& ctx, std::string& e) {
  // An explicit null is valid and clears the reference, unlike a path that resolves to nothing.
  if (n.IsNull()) {
    v = ObjectRef();
    return true;
  }
  if (!detail::ExpectKind(n, DataNode::Kind::String, e)) return false;
  SceneObject* found = ctx.ResolveObject(n.text, e);
  if (!found) return false;
  v = ObjectRef(found);
  return true;
}

void FieldCodec<ObjectRef>::Remap(ObjectRef& v, const RemapTable& table) {
  auto it = table.objects.find(v.Id());
  // An id missing from the table belongs to an object outside the copied tree, so that reference
  // keeps its target.
  if (it != table.objects.end()) v = ObjectRef(it->second);
}

bool FieldCodec<TemplateRef>::Read(const DataNode& n, TemplateRef& v, LoadContext& ctx, std::string& e) {
  if (n.IsNull()) {
    v = TemplateRef();
    return true;
  }
  if (!detail::ExpectKind(n, DataNode::Kind::String, e)) return false;
  SceneObject* root = ctx.ResolveTemplate(n.text, e);
  if (!root) return false;
  // Set only once the template has resolved, so root and name change together.
  v.root = ObjectRef(root);
  v.name = n.text;
  return true;
}

}  // namespace shackle
