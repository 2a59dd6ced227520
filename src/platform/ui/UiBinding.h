// An operation bound to an interface control: the target object, the operation's name and an optional
// argument. Called by name through the component registry, so buttons in data reach any component's
// operation ("NextLevel" on the hub). Data form: {"target": "Hub", "op": "FreeButton", "arg": 1}.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Refs.h"
#include "platform/core/Registry.h"

namespace shackle {

struct UiBinding {
  ObjectRef Target;
  std::string Operation;
  OperationArgument Argument;  // monostate: none (a toggle passes its new value, a field its text)
};

// Calls the operation on the first component of the target object whose class has it, converting a
// number argument to what the operation takes. False when the target is gone or nothing has it.
bool CallBinding(const UiBinding& binding);
// The same with an argument given by the control (a toggle's new value, a field's text); a bound
// argument wins over it.
bool CallBinding(const UiBinding& binding, const OperationArgument& controlArgument);
bool BindsOperation(const std::vector<UiBinding>& bindings, std::string_view operation);
// One of the bindings calls the operation with this argument (a whole number and a number of the same
// value are the same argument); with none, any binding of the operation counts.
bool BindsOperation(const std::vector<UiBinding>& bindings, std::string_view operation,
                    const OperationArgument& argument);

template <>
struct FieldCodec<UiBinding> {
  static constexpr bool kHoldsReferences = true;
  static const char* TypeName() { return "binding"; }
  static bool Read(const DataNode& n, UiBinding& v, LoadContext& ctx, std::string& e);
  static void Remap(UiBinding& v, const RemapTable& table) { FieldCodec<ObjectRef>::Remap(v.Target, table); }
};

}  // namespace shackle
