// The component registry. Each component class declares once, next to its code, its editor fields
// (name and member) and its operations callable by name. That one declaration serves loading from data,
// copying templates (references inside a copy are remapped to the copy), delayed calls by name, buttons
// bound to operations and the scenario runner.
//
//   class Police : public Component {
//    public:
//     float Speed = 3.5f;
//     ObjectRef Target;
//     void GettingUp();
//     static void Describe(ClassBuilder<Police>& c) {
//       SHACKLE_FIELD(c, Speed);
//       SHACKLE_FIELD(c, Target);
//       SHACKLE_OPERATION(c, GettingUp);
//       c.Operation("ZoomOut", &Police::StartZoomOut);  // a name the data uses that differs from the member
//     }
//   };
//   SHACKLE_COMPONENT(Police)   // in Police.cpp
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/DataNode.h"
#include "platform/core/Math.h"
#include "platform/core/Refs.h"
#include "platform/core/SceneObject.h"

namespace shackle {

// What a loader offers field readers: object paths and templates resolved against the file being read.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // An object named by a path of names ("Hub/Canvas/PanelWin") from the file's roots; null and an error
  // when there is none or the path is ambiguous.
  virtual SceneObject* ResolveObject(const std::string& path, std::string& error) = 0;
  // A template by name ("fx/dust"); null and an error when it cannot be loaded.
  virtual SceneObject* ResolveTemplate(const std::string& name, std::string& error) = 0;
  virtual Engine& GetEngine() = 0;
};

// Old-to-new ids of a template copy.
struct RemapTable {
  std::unordered_map<ObjectId, SceneObject*> objects;
  std::unordered_map<ComponentId, Component*> components;
};

// A template: the root of a prototype object tree that Engine::Instantiate copies.
struct TemplateRef {
  ObjectRef root;
  std::string name;
  explicit operator bool() const { return bool(root); }
};

// FieldCodec<T> reads a field's value from data and remaps references in copies. Engine-layer folders
// add codecs for their own field types (sound clips, sprites) beside those types.
template <class T, class Enable = void>
struct FieldCodec;

using OperationArgument = std::variant<std::monostate, bool, int, float, std::string>;

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<bool(Component&, const DataNode&, LoadContext&, std::string&)> read;
  std::function<void(Component&, const RemapTable&)> remap;  // empty when the type holds no references
};

struct OperationInfo {
  std::string name;
  // Which argument the operation takes: monostate (none), bool, int, float or string.
  size_t argumentIndex = 0;
  std::function<void(Component&, const OperationArgument&)> call;
};

class ComponentClass {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  // Whether the class (or a class between it and Component) has its own OnFrame, OnPhysicsStep,
  // OnLateFrame: the engine skips the calls of those it only inherits empty, which are most of a
  // level's components (bodies, colliders, renderers). True when unknown.
  bool hasFrame = true;
  bool hasPhysicsStep = true;
  bool hasLateFrame = true;

  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();
  const ComponentClass* Find(std::string_view name) const;
  const ComponentClass* Find(std::type_index type) const;
  ComponentClass& Add(std::unique_ptr<ComponentClass> cls);
  std::vector<const ComponentClass*> All() const;

 private:
  std::vector<std::unique_ptr<ComponentClass>> classes_;
  std::unordered_map<std::string, ComponentClass*> byName_;
  std::unordered_map<std::type_index, ComponentClass*> byType_;
};

template <class T>
class ClassBuilder {
 public:
  using Owner = T;
  explicit ClassBuilder(ComponentClass& cls) : cls_(cls) {}

  template <class V>
  ClassBuilder& Field(std::string name, V T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldCodec<V>::TypeName();
    f.read = [member](Component& c, const DataNode& node, LoadContext& ctx, std::string& error) {
      return FieldCodec<V>::Read(node, static_cast<T&>(c).*member, ctx, error);
    };
    if constexpr (FieldCodec<V>::kHoldsReferences) {
      f.remap = [member](Component& c, const RemapTable& table) {
        FieldCodec<V>::Remap(static_cast<T&>(c).*member, table);
      };
    }
    cls_.fields.push_back(std::move(f));
    return *this;
  }

  ClassBuilder& Operation(std::string name, void (T::*fn)()) {
    return AddOperation(std::move(name), 0, [fn](Component& c, const OperationArgument&) { (static_cast<T&>(c).*fn)(); });
  }
  ClassBuilder& Operation(std::string name, void (T::*fn)(bool)) {
    return AddOperation(std::move(name), 1, [fn](Component& c, const OperationArgument& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) ? std::get<bool>(a) : false);
    });
  }
  ClassBuilder& Operation(std::string name, void (T::*fn)(int)) {
    return AddOperation(std::move(name), 2, [fn](Component& c, const OperationArgument& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    });
  }
  ClassBuilder& Operation(std::string name, void (T::*fn)(float)) {
    return AddOperation(std::move(name), 3, [fn](Component& c, const OperationArgument& a) {
      (static_cast<T&>(c).*fn)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
    });
  }
  ClassBuilder& Operation(std::string name, void (T::*fn)(const std::string&)) {
    return AddOperation(std::move(name), 4, [fn](Component& c, const OperationArgument& a) {
      static const std::string kEmpty;
      (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : kEmpty);
    });
  }

 private:
  ClassBuilder& AddOperation(std::string name, size_t argumentIndex,
                             std::function<void(Component&, const OperationArgument&)> call) {
    cls_.operations.push_back({std::move(name), argumentIndex, std::move(call)});
    return *this;
  }
  ComponentClass& cls_;
};

namespace detail {
// True only when T's hook is Component's own empty one (an override anywhere below names its own class;
// an inaccessible or overloaded name counts as an override, so it is never skipped by mistake).
#define SHACKLE_INHERITS_HOOK(Hook) \
  requires { requires std::is_same_v<decltype(&T::Hook), void (Component::*)()>; }
template <class T>
constexpr bool kInheritsFrame = SHACKLE_INHERITS_HOOK(OnFrame);
template <class T>
constexpr bool kInheritsPhysicsStep = SHACKLE_INHERITS_HOOK(OnPhysicsStep);
template <class T>
constexpr bool kInheritsLateFrame = SHACKLE_INHERITS_HOOK(OnLateFrame);
#undef SHACKLE_INHERITS_HOOK
}  // namespace detail

// The class name of a C++ type without its namespace (used when a class registers itself on first use).
std::string ReadableTypeName(const std::type_info& type);

template <class T>
const ComponentClass& RegisterComponent(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto& registry = ComponentRegistry::Instance();
  if (const ComponentClass* existing = registry.Find(std::type_index(typeid(T)))) return *existing;
  auto cls = std::make_unique<ComponentClass>();
  cls->name = std::move(name);
  cls->type = typeid(T);
  cls->hasFrame = !detail::kInheritsFrame<T>;
  cls->hasPhysicsStep = !detail::kInheritsPhysicsStep<T>;
  cls->hasLateFrame = !detail::kInheritsLateFrame<T>;
  if constexpr (std::is_default_constructible_v<T>) cls->create = [] { return std::make_unique<T>(); };
  if constexpr (std::is_copy_constructible_v<T>)
    cls->clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
  if constexpr (requires(ClassBuilder<T>& b) { T::Describe(b); }) {
    ClassBuilder<T> builder(*cls);
    T::Describe(builder);
  }
  return registry.Add(std::move(cls));
}

// The registered class of T, registering it under its C++ name when it never registered itself.
template <class T>
const ComponentClass& ClassOf() {
  if (const ComponentClass* cls = ComponentRegistry::Instance().Find(std::type_index(typeid(T)))) return *cls;
  return RegisterComponent<T>(ReadableTypeName(typeid(T)));
}

// Calls an operation by name with an optional argument; false when the class has none of that name. For
// operations the game's data names (buttons, delayed calls, the scenario's invoke); code that knows the
// role calls it directly, or through a face when the role sits in a folder above the caller.
bool CallOperation(Component& component, std::string_view operation, const OperationArgument& argument = {});

// A field or operation named in data exactly as its member: SHACKLE_FIELD(c, Speed) declares
// c.Field("Speed", &Owner::Speed) without writing the name twice.
#define SHACKLE_FIELD(builder, member) \
  (builder).Field(#member, &std::remove_reference_t<decltype(builder)>::Owner::member)
#define SHACKLE_OPERATION(builder, member) \
  (builder).Operation(#member, &std::remove_reference_t<decltype(builder)>::Owner::member)

#define SHACKLE_COMPONENT(Type)                                                    \
  [[maybe_unused]] static const ::shackle::ComponentClass& shackle_registered_##Type = \
      ::shackle::RegisterComponent<Type>(#Type);

// ---- Codecs for the field types the engine knows -------------------------------------------------

namespace detail {
bool ExpectKind(const DataNode& node, DataNode::Kind kind, std::string& error);
bool ReadFloats(const DataNode& node, float* out, int count, std::string& error);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "bool"; }
  static bool Read(const DataNode& n, bool& v, LoadContext&, std::string& e) {
    if (!detail::ExpectKind(n, DataNode::Kind::Bool, e)) return false;
    v = n.boolean;
    return true;
  }
};

template <>
struct FieldCodec<int> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "int"; }
  static bool Read(const DataNode& n, int& v, LoadContext&, std::string& e);
};

template <>
struct FieldCodec<float> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "float"; }
  static bool Read(const DataNode& n, float& v, LoadContext&, std::string& e) {
    if (!detail::ExpectKind(n, DataNode::Kind::Number, e)) return false;
    v = float(n.number);
    return true;
  }
};

template <>
struct FieldCodec<double> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "double"; }
  static bool Read(const DataNode& n, double& v, LoadContext&, std::string& e) {
    if (!detail::ExpectKind(n, DataNode::Kind::Number, e)) return false;
    v = n.number;
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "string"; }
  static bool Read(const DataNode& n, std::string& v, LoadContext&, std::string& e) {
    if (!detail::ExpectKind(n, DataNode::Kind::String, e)) return false;
    v = n.text;
    return true;
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "enum"; }
  static bool Read(const DataNode& n, E& v, LoadContext& ctx, std::string& e) {
    int i = 0;
    if (!FieldCodec<int>::Read(n, i, ctx, e)) return false;
    v = static_cast<E>(i);
    return true;
  }
};

template <>
struct FieldCodec<Vector2> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "vector2"; }
  static bool Read(const DataNode& n, Vector2& v, LoadContext&, std::string& e) {
    return detail::ReadFloats(n, &v.x, 2, e);
  }
};

template <>
struct FieldCodec<Vector3> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "vector3"; }
  static bool Read(const DataNode& n, Vector3& v, LoadContext&, std::string& e) {
    return detail::ReadFloats(n, &v.x, 3, e);
  }
};

// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldCodec<Quaternion> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "rotation"; }
  static bool Read(const DataNode& n, Quaternion& v, LoadContext&, std::string& e) {
    Vector3 euler;
    if (!detail::ReadFloats(n, &euler.x, 3, e)) return false;
    v = Quaternion::Euler(euler);
    return true;
  }
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static constexpr bool kHoldsReferences = false;
  static const char* TypeName() { return "color"; }
  static bool Read(const DataNode& n, Color& v, LoadContext&, std::string& e);
};

template <>
struct FieldCodec<ObjectRef> {
  static constexpr bool kHoldsReferences = true;
  static const char* TypeName() { return "object"; }
  static bool Read(const DataNode& n, ObjectRef& v, LoadContext& ctx, std::string& e);
  static void Remap(ObjectRef& v, const RemapTable& table);
};

template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr bool kHoldsReferences = true;
  static const char* TypeName() { return "component"; }
  static bool Read(const DataNode& n, Ref<T>& v, LoadContext& ctx, std::string& e) {
    if (n.IsNull()) {
      v = Ref<T>();
      return true;
    }
    ObjectRef object;
    if (!FieldCodec<ObjectRef>::Read(n, object, ctx, e)) return false;
    T* found = object->template GetComponent<T>();
    if (!found) {
      e = "object \"" + n.text + "\" has no " + ClassOf<T>().name + " component";
      return false;
    }
    v = Ref<T>(found);
    return true;
  }
  static void Remap(Ref<T>& v, const RemapTable& table) {
    auto it = table.components.find(v.Id());
    if (it != table.components.end()) v = Ref<T>(static_cast<T*>(it->second));
  }
};

template <>
struct FieldCodec<TemplateRef> {
  static constexpr bool kHoldsReferences = false;  // templates live outside the copy
  static const char* TypeName() { return "template"; }
  static bool Read(const DataNode& n, TemplateRef& v, LoadContext& ctx, std::string& e);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr bool kHoldsReferences = FieldCodec<T>::kHoldsReferences;
  static const char* TypeName() { return "array"; }
  static bool Read(const DataNode& n, std::vector<T>& v, LoadContext& ctx, std::string& e) {
    if (!detail::ExpectKind(n, DataNode::Kind::Array, e)) return false;
    std::vector<T> items(n.items.size());
    for (size_t i = 0; i < n.items.size(); ++i) {
      if (!FieldCodec<T>::Read(n.items[i], items[i], ctx, e)) {
        e = "item " + std::to_string(i) + ": " + e;
        return false;
      }
    }
    v = std::move(items);
    return true;
  }
  static void Remap(std::vector<T>& v, const RemapTable& table) {
    if constexpr (FieldCodec<T>::kHoldsReferences)
      for (T& item : v) FieldCodec<T>::Remap(item, table);
  }
};

}  // namespace shackle
