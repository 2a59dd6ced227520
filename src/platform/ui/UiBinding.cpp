// Calling bound operations by name, and reading bindings from data.
#include "platform/ui/UiBinding.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace shackle {

namespace {

// Operations registered with an int take a whole number, with a float any number; data numbers are
// read as floats, so they are converted to what the operation expects.
OperationArgument Convert(const OperationArgument& a, size_t wanted) {
  // The wanted number is an index into the argument variant, 2 for int and 3 for float, so
  // reordering its alternatives would break this. Rounding goes to the nearest whole number,
  // halves away from zero: 2.5 becomes 3. Other combinations pass through unchanged.
  if (wanted == 2 && std::holds_alternative<float>(a)) return int(std::lround(std::get<float>(a)));
  if (wanted == 3 && std::holds_alternative<int>(a)) return float(std::get<int>(a));
  return a;
}

}  // namespace

bool CallBinding(const UiBinding& binding, const OperationArgument& controlArgument) {
  SceneObject* target = binding.Target.Get();
  if (!target || binding.Operation.empty()) return false;
  const OperationArgument& given =
      std::holds_alternative<std::monostate>(binding.Argument) ? controlArgument : binding.Argument;
  for (const auto& c : target->Components()) {
    if (!c->IsAttached()) continue;
    const OperationInfo* op = c->Class().FindOperation(binding.Operation);
    if (!op) continue;
    // The first attached component whose class has the operation decides the result; later ones
    // aren't tried, even if this call returns false.
    return CallOperation(*c, binding.Operation, Convert(given, op->argumentIndex));
  }
  return false;
}

bool CallBinding(const UiBinding& binding) { return CallBinding(binding, OperationArgument{}); }

bool BindsOperation(const std::vector<UiBinding>& bindings, std::string_view operation) {
  for (const UiBinding& b : bindings)
    if (b.Operation == operation) return true;
  return false;
}

namespace {
bool SameArgument(const OperationArgument& a, const OperationArgument& b) {
  auto number = [](const OperationArgument& v, double& out) {
    // The comma expression stores the value and then yields true, so a value of 0 still counts as
    // a number.
    if (const int* i = std::get_if<int>(&v)) return out = *i, true;
    if (const float* f = std::get_if<float>(&v)) return out = *f, true;
    return false;
  };
  double x = 0, y = 0;
  // Comparing as doubles lets an int 1 match a float 1.0. Anything else must have the same type
  // and value, so a bool true doesn't match 1.
  if (number(a, x) && number(b, y)) return x == y;
  return a == b;
}
}  // namespace

bool BindsOperation(const std::vector<UiBinding>& bindings, std::string_view operation,
                    const OperationArgument& argument) {
  if (std::holds_alternative<std::monostate>(argument)) return BindsOperation(bindings, operation);
  // Looks only at the argument stored in the binding; one that leaves it to the control doesn't
  // match a specific argument.
  for (const UiBinding& b : bindings)
    if (b.Operation == operation && SameArgument(b.Argument, argument)) return true;
  return false;
}

bool FieldCodec<UiBinding>::Read(const DataNode& n, UiBinding& v, LoadContext& ctx, std::string& e) {
  if (!detail::ExpectKind(n, DataNode::Kind::Object, e)) return false;
  // Read into a local, so v keeps its old value if any key fails.
  UiBinding b;
  for (const auto& [key, value] : n.members) {
    if (key == "target") {
      if (!FieldCodec<ObjectRef>::Read(value, b.Target, ctx, e)) return false;
    } else if (key == "op") {
      if (!FieldCodec<std::string>::Read(value, b.Operation, ctx, e)) return false;
    } else if (key == "arg") {
      // Whole numbers are tested before other numbers, so 1 is stored as an int and 1.5 as a
      // float; Convert adapts them at call time. Null leaves the argument unset, just as a missing
      // key does, and the control's own argument is then used.
      if (value.IsBool()) b.Argument = value.boolean;
      else if (value.IsNumber() && value.isInteger) b.Argument = int(value.integer);
      else if (value.IsNumber()) b.Argument = float(value.number);
      else if (value.IsString()) b.Argument = value.text;
      else if (!value.IsNull()) {
        e = "a binding's \"arg\" is a bool, a number or a string";
        return false;
      }
    } else {
      e = "unknown binding key \"" + key + "\" (target, op, arg)";
      return false;
    }
  }
  // Only the operation name is required here; a missing target isn't reported as an error.
  if (b.Operation.empty()) {
    e = "a binding needs \"op\"";
    return false;
  }
  v = std::move(b);
  return true;
}

}  // namespace shackle
