// A pressable control: clicked when the pointer goes down and comes up on it (or by Press() from the
// scenario runner), it calls its bound operations by name in order. A non-interactable button takes
// no click but still blocks what lies under it; its picture dims.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiBinding.h"
#include "platform/ui/UiImage.h"

namespace shackle {

// Code callbacks added at run time; a copy of a button starts without them (a callback made for the
// original must not fire for a copy).
struct UiListeners {
  std::vector<std::function<void()>> calls;
  UiListeners() = default;
  UiListeners(const UiListeners&) {}
  UiListeners& operator=(const UiListeners&) { return *this; }
};

class Button : public Component {
 public:
  bool Interactable = true;
  // The image tinted by the press and disabled colours; none: the object's own image.
  Ref<UiImage> Picture;
  std::vector<UiBinding> OnClick;
  Color PressedTint{0.78f, 0.78f, 0.78f, 1};
  Color DisabledTint{0.6f, 0.6f, 0.6f, 0.7f};

  // Clicks the button as a pointer would: nothing when it is not interactable or not shown.
  // True when it was clicked.
  bool Press();
  void SetInteractable(bool interactable) { Interactable = interactable; }
  bool BindsOperation(std::string_view operation) const { return shackle::BindsOperation(OnClick, operation); }
  bool BindsOperation(std::string_view operation, const OperationArgument& argument) const {
    return shackle::BindsOperation(OnClick, operation, argument);
  }
  void AddListener(std::function<void()> call) { listeners_.calls.push_back(std::move(call)); }
  // The picture: Picture, else the object's own image; null when neither exists.
  UiImage* PictureImage() const;
  // Tint multiplied into the picture now: pressed, disabled or white.
  Color CurrentTint() const;
  int ClickCount() const { return clicks_; }

  void OnShown() override;
  void OnHidden() override;

  static void Describe(ClassBuilder<Button>& c) {
    SHACKLE_FIELD(c, Interactable);
    SHACKLE_FIELD(c, Picture);
    SHACKLE_FIELD(c, OnClick);
    SHACKLE_FIELD(c, PressedTint);
    SHACKLE_FIELD(c, DisabledTint);
    c.Operation("Press", &Button::PressOperation);
  }

 private:
  friend class UiService;
  void PressOperation() { Press(); }
  UiListeners listeners_;
  bool held_ = false;
  int clicks_ = 0;
};

}  // namespace shackle
