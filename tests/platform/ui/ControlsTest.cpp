// Buttons, toggles and input fields: bound operations called by name, only on shown and interactable
// controls; the topmost element takes a press; the scenario runner's button lookup; bindings from data.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/data/Data.h"

namespace shackle::uitest {
namespace {

// Checks that presses, clicks and key strokes on controls end in the right operation calls.
// Controls are bound by operation name to the hub object, whose CallSink records each call it
// answers as text, such as "Count(2)", so a test compares the list of calls and their order. A
// test builds its controls, runs a frame, then acts through the pointer, the keyboard or Press()
// directly. The canvas is 1080 by 1920 units shown at half scale, so position {0, 0} is pixel
// {270, 480}.
struct ControlScene : UiScene {
  ControlScene() {
    hub = &engine.CreateObject("Hub");
    sink = &hub->AddComponent<CallSink>();
  }
  // Binds one operation on the hub; further bindings are pushed by the test. The name is not
  // checked here, so a button may be bound to an operation the sink lacks. Without a parent the
  // button is placed by Box's default.
  Button& AddButton(const std::string& name, Vector2 size, Vector2 position, const std::string& op,
                    OperationArgument arg = {}, SceneObject* parent = nullptr) {
    SceneObject& o = Box(name, size, position, parent);
    o.AddComponent<UiImage>();
    auto& b = o.AddComponent<Button>();
    b.OnClick.push_back({ObjectRef(hub), op, arg});
    return b;
  }
  SceneObject* hub = nullptr;
  CallSink* sink = nullptr;
};

TEST(UiButton, PressCallsTheBoundOperationsByNameWithTheirArguments) {
  ControlScene s;
  Button& b = s.AddButton("Take", {200, 100}, {0, 0}, "Count", 2);
  b.OnClick.push_back({ObjectRef(s.hub), "Name", std::string("NextLevel")});
  b.OnClick.push_back({ObjectRef(s.hub), "Hit", {}});
  b.OnClick.push_back({ObjectRef(s.hub), "Count", 3.0f});  // a data number reaching an int operation
  s.Frame();
  s.Click({270, 480});
  EXPECT_EQ(s.sink->Calls, (std::vector<std::string>{"Count(2)", "Name(NextLevel)", "Hit()", "Count(3)"}));
  EXPECT_TRUE(b.Press());
  // Press() runs the four bindings again without a pointer: 4 + 4 = 8.
  EXPECT_EQ(s.sink->Calls.size(), 8u);
}

TEST(UiButton, ClickNeedsPressAndReleaseOnTheSameButton) {
  ControlScene s;
  s.AddButton("A", {200, 100}, {-200, 0}, "Hit");
  s.AddButton("B", {200, 100}, {200, 0}, "Other");
  s.Frame();
  // Positions halve on screen: A at -200 units is centred at pixel 170 and B at 370, each 100
  // pixels wide, so the two never overlap.
  s.PointerDown({270 - 100, 480});
  EXPECT_TRUE(s.sink->Calls.empty()) << "nothing on the way down";
  s.PointerUp({270 + 100, 480});
  EXPECT_TRUE(s.sink->Calls.empty()) << "released over another button";
  s.Click({270 + 100, 480});
  EXPECT_EQ(s.sink->Calls, (std::vector<std::string>{"Other()"}));
}

TEST(UiButton, HiddenDisabledOrNonInteractableButtonsCallNothing) {
  struct Case {
    const char* what;
    void (*spoil)(ControlScene&, Button&);
    bool pressRefused;  // Press() itself refuses (the display is the lookup's and the pointer's concern)
  } cases[] = {
      {"not interactable", [](ControlScene&, Button& b) { b.Interactable = false; }, true},
      {"object hidden", [](ControlScene&, Button& b) { b.Object().SetActive(false); }, true},
      {"panel hidden", [](ControlScene&, Button& b) { b.Object().Parent()->SetActive(false); }, true},
      {"component disabled", [](ControlScene&, Button& b) { b.SetEnabled(false); }, true},
      {"canvas on another display", [](ControlScene& s, Button&) { s.canvas->TargetDisplay = 1; }, false},
  };
  // A fresh scene for each case keeps one spoiled state from hiding the effect of the next.
  for (const Case& c : cases) {
    ControlScene s;
    SceneObject& panel = s.Box("Panel", {1080, 1920}, {0, 0});
    // The button sits under a panel so that the "panel hidden" case can hide it through its parent
    // while its own active flag stays on.
    Button& b = s.AddButton("B", {200, 100}, {0, 0}, "Hit", {}, &panel);
    s.Frame();
    c.spoil(s, b);
    // A frame passes after the change, so the click and the lookup meet the settled state.
    s.Frame();
    s.Click({270, 480});
    EXPECT_TRUE(s.sink->Calls.empty()) << c.what;
    EXPECT_EQ(s.ui.FindButtonBoundTo("Hit"), nullptr) << c.what;
    // On another display Press() is not tried, because it does not look at the display and would
    // call the operation.
    if (c.pressRefused) {
      EXPECT_FALSE(b.Press()) << c.what;
      EXPECT_TRUE(s.sink->Calls.empty()) << c.what;
    }
  }
}

TEST(UiButton, TheTopmostElementTakesThePressAndBlocksWhatLiesUnder) {
  ControlScene s;
  s.AddButton("Under", {400, 400}, {0, 0}, "Hit");
  Button& over = s.AddButton("Over", {200, 200}, {0, 0}, "Other");
  s.Frame();
  s.Click({270, 480});
  // Over spans pixels 220 to 320 and Under 170 to 370, so x = 350 hits only Under.
  s.Click({270 + 80, 480});  // outside Over (100 px wide at half scale), inside Under
  EXPECT_EQ(s.sink->Calls, (std::vector<std::string>{"Other()", "Hit()"}));
  // A later sibling drawn on top wins; a non-interactable one still blocks.
  over.Interactable = false;
  // The record is emptied so that the checks below see only later clicks.
  s.sink->Calls.clear();
  s.Click({270, 480});
  EXPECT_TRUE(s.sink->Calls.empty());
  // A plain picture without raycast lets presses through.
  over.Object().SetActive(false);
  SceneObject& glass = s.Box("Glass", {600, 600}, {0, 0});
  // Glass is 300 pixels wide and drawn over the button, so only this flag lets the click reach
  // Under.
  glass.AddComponent<UiImage>().RaycastTarget = false;
  s.Frame();
  s.Click({270, 480});
  EXPECT_EQ(s.sink->Calls, (std::vector<std::string>{"Hit()"}));
  // A full-screen picture added last is drawn on top of everything and takes the press.
  SceneObject& modal = s.Box("Modal", {1080, 1920}, {0, 0});
  // The modal has no Button; its picture alone is enough to take the press.
  modal.AddComponent<UiImage>();
  s.Frame();
  s.Click({270, 480});
  // The one call is the earlier "Hit()"; the click on the modal added none.
  EXPECT_EQ(s.sink->Calls.size(), 1u) << "a full-screen panel on top blocks the button";
}

TEST(UiButton, FindButtonBoundToAnswersOnlyShownActiveInteractableButtons) {
  ControlScene s;
  // Hidden is added first, so the lookup must pass over a match that is not shown instead of
  // stopping there.
  Button& hidden = s.AddButton("Hidden", {100, 100}, {0, 0}, "Store");
  Button& shown = s.AddButton("Shown", {100, 100}, {0, 0}, "Store");
  Button& dim = s.AddButton("Dim", {100, 100}, {0, 0}, "NextLevel");
  hidden.Object().SetActive(false);
  dim.Interactable = false;
  s.Frame();
  // Dim lies at the same place and is drawn later, yet Shown is found: the lookup does not ask
  // whether another element covers the button.
  EXPECT_EQ(s.ui.FindButtonBoundTo("Store"), &shown);
  EXPECT_EQ(s.ui.FindButtonBoundTo("NextLevel"), nullptr);
  EXPECT_EQ(s.ui.FindButtonBoundTo("Nothing"), nullptr);
  // Press() reports that the click was accepted, not that an operation ran.
  ASSERT_TRUE(s.ui.FindButtonBoundTo("Store")->Press());
  EXPECT_EQ(s.sink->Calls.size(), 0u) << "Store is not an operation of the sink: nothing is called";
  dim.Interactable = true;
  // No frame is needed here: the lookup reads Interactable at the moment it is asked.
  EXPECT_EQ(s.ui.FindButtonBoundTo("NextLevel"), &dim);
  s.engine.Destroy(&shown.Object());
  s.Frame();
  // Only the hidden button still carries this binding.
  EXPECT_EQ(s.ui.FindButtonBoundTo("Store"), nullptr);
}

TEST(UiButton, FindButtonBoundToWithAnArgumentPicksTheButtonOfThatArgument) {
  ControlScene s;
  // Zero is a real argument here, distinct from having none, as the two "Close" cases below show.
  Button& first = s.AddButton("Slot0", {100, 100}, {-200, 0}, "Select", 0);
  Button& second = s.AddButton("Slot1", {100, 100}, {0, 0}, "Select", 1);
  Button& named = s.AddButton("Hat", {100, 100}, {200, 0}, "Select", std::string("Hat"));
  Button& plain = s.AddButton("Plain", {100, 100}, {0, 300}, "Close");
  s.Frame();
  struct Case {
    const char* op;
    OperationArgument arg;
    Button* expected;
  } cases[] = {
      {"Select", 1, &second},
      {"Select", 1.0f, &second},  // a data number and a whole number of one value are one argument
      {"Select", 0, &first},
      {"Select", std::string("Hat"), &named},
      {"Select", 2, nullptr},
      {"Select", std::string("1"), nullptr},  // a text is not the number it spells
      {"Select", true, nullptr},
      {"Close", 0, nullptr},  // bound without an argument: a press with one does not match
      {"Close", {}, &plain},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.ui.FindButtonBoundTo(c.op, c.arg), c.expected) << c.op << " " << c.arg.index();
  // Three buttons match, so the test does not fix which one comes back.
  EXPECT_NE(s.ui.FindButtonBoundTo("Select"), nullptr) << "without an argument any binding of the operation";
  second.Object().SetActive(false);
  s.Frame();
  EXPECT_EQ(s.ui.FindButtonBoundTo("Select", 1), nullptr) << "only shown buttons";
}

TEST(UiShownElements, ListsShownElementsByPathWithTheirTexts) {
  ControlScene s;
  SceneObject& panel = s.Box("Panel", {600, 600}, {0, 0});
  SceneObject& title = s.Box("Title", {400, 100}, {0, 200}, &panel);
  title.AddComponent<Text>().SetText("商店");
  SceneObject& closed = s.Box("Closed", {100, 100}, {0, 0}, &panel);
  s.Box("Inside", {50, 50}, {0, 0}, &closed);
  // Hiding Closed also drops its child Inside from the list, though Inside itself was not switched
  // off.
  closed.SetActive(false);
  SceneObject& muted = s.Box("Muted", {100, 100}, {0, -200}, &panel);
  muted.AddComponent<Text>().SetText("hidden text");
  // Only the text component is off, so Muted stays listed as an element but without text.
  muted.GetComponent<Text>()->SetEnabled(false);
  s.AddButton("Buy", {100, 100}, {200, -200}, "Buy", {}, &panel);
  s.Frame();
  std::vector<std::string> listed;
  for (const UiShownElement& e : s.ui.ShownElements())
    listed.push_back(e.path + (e.text ? "=" + *e.text : ""));
  const std::string root = s.canvasObject->Name();
  // Parents come before their children and siblings in the order they were added; the canvas
  // itself has no entry.
  EXPECT_EQ(listed, (std::vector<std::string>{root + "/Panel", root + "/Panel/Title=商店", root + "/Panel/Muted",
                                              root + "/Panel/Buy"}));
  s.canvasObject->SetActive(false);
  s.Frame();
  EXPECT_TRUE(s.ui.ShownElements().empty()) << "a hidden canvas shows nothing";
}

TEST(UiButton, ABoundTargetDestroyedLaterIsSkipped) {
  ControlScene s;
  Button& b = s.AddButton("B", {100, 100}, {0, 0}, "Hit");
  s.engine.Destroy(s.hub);
  s.Frame();
  EXPECT_TRUE(b.Press()) << "the click happens";
  // Press() returned true all the same: a dead target makes the single binding fail, not the
  // click.
  EXPECT_FALSE(CallBinding(b.OnClick[0]));
}

TEST(UiToggle, AClickFlipsTheValueCallsTheChangeOperationAndShowsItsMark) {
  ControlScene s;
  SceneObject& o = s.Box("Sound", {200, 100}, {0, 0});
  o.AddComponent<UiImage>();
  SceneObject& mark = s.Box("Mark", {50, 50}, {0, 0}, &o);
  auto& t = o.AddComponent<Toggle>();
  t.Graphic = ObjectRef(&mark);
  // The binding carries no argument of its own, so the toggle passes its new value, as in
  // "Flag(false)".
  t.OnValueChanged.push_back({ObjectRef(s.hub), "Flag", {}});
  s.Frame();
  s.Click({270, 480});
  // A toggle starts switched on, so the first click turns it off.
  EXPECT_FALSE(t.IsOn);
  EXPECT_FALSE(mark.ActiveSelf());
  s.Click({270, 480});
  EXPECT_TRUE(t.IsOn);
  EXPECT_TRUE(mark.ActiveSelf());
  t.SetIsOn(true);  // no change: no call
  t.SetIsOn(false, false);  // silent
  // Only the two clicks are recorded; neither SetIsOn call added an entry.
  EXPECT_EQ(s.sink->Calls, (std::vector<std::string>{"Flag(false)", "Flag(true)"}));
  t.Interactable = false;
  EXPECT_FALSE(t.Press());
}

TEST(UiInputField, FocusOnPressTypeKeysAndEndTheEditWithTheText) {
  ControlScene s;
  SceneObject& o = s.Box("Money", {400, 100}, {0, 0});
  o.AddComponent<UiImage>();
  auto& text = s.Box("Label", {400, 100}, {0, 0}, &o).AddComponent<Text>();
  auto& field = o.AddComponent<InputField>();
  field.TextView = Ref<Text>(&text);
  field.Placeholder = "Money";
  field.IntegerOnly = true;
  // With no argument bound, the operation receives the field's text, as a string even in a number
  // field.
  field.OnEndEdit.push_back({ObjectRef(s.hub), "Name", {}});
  s.Frame();
  // The placeholder shows while the value is empty.
  EXPECT_EQ(text.Content, "Money");
  s.PointerDown({270, 480});
  EXPECT_TRUE(field.IsFocused());
  for (const char* key : {"1", "x", "2", "5"}) {
    s.input.PressKey(key);
    // The frame between press and release lets the field see the key while it is down.
    s.Frame();
    s.input.ReleaseKey(key);
  }
  s.input.PressKey("backspace");
  s.Frame();
  s.input.ReleaseKey("backspace");
  // The value goes "1", "1" (x refused), "12", "125", and backspace leaves "12".
  EXPECT_EQ(field.Value, "12") << "letters refused in a number field";
  EXPECT_EQ(text.Content, "12");
  s.input.PressKey("return");
  s.Frame();
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(s.sink->Calls, (std::vector<std::string>{"Name(12)"}));
  // A press elsewhere ends an edit too.
  s.input.ReleaseKey("return");
  // The pointer has been down since the first press and must come up before a new click can begin.
  s.PointerUp({270, 480});
  s.Click({270, 480});
  ASSERT_TRUE(field.IsFocused());
  // The value was kept after the first edit, so appending gives "127".
  field.Append("7");
  // The field covers pixels 170 to 370 across, so x = 10 is well outside it.
  s.Click({10, 10});
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(s.sink->Calls.back(), "Name(127)");
}

TEST(UiButton, BindingsAndAnimationStatesLoadFromData) {
  UiScene scene;
  // Targets are given by object name, and "Hub" stands outside the canvas tree that refers to it.
  const char* json = R"({"objects": [
    {"name": "Hub", "components": [{"type": "CallSink"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Take", "components": [
        {"type": "RectTransform", "SizeDelta": [300, 120]},
        {"type": "Image", "Sprite": "button_green", "Color": "#ffffff"},
        {"type": "Button", "OnClick": [{"target": "Hub", "op": "Count", "arg": 1}, {"target": "Hub", "op": "Hit"}]},
        {"type": "UiAnimator", "States": [{"name": "Idle"},
          {"name": "Button Invalid", "motion": "Shake", "duration": 0.4, "amplitude": 25}]}]}]}]})";
  DataNode file;
  std::string error;
  std::vector<SceneObject*> roots;
  // Building runs only if parsing succeeded, and both report through the same error string.
  ASSERT_TRUE(ParseData(json, "panel.json", file, error) && BuildObjects(scene.engine, file, "panel.json", roots, error))
      << error;
  // Built objects are brought to life root by root before the first frame; the lookup comes after
  // both.
  for (SceneObject* r : roots) scene.engine.BringToLife(*r);
  scene.Frame();
  Button* b = scene.ui.FindButtonBoundTo("Hit");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->Press());
  // Roots keep the order of the data, so the first one is the hub.
  EXPECT_EQ(roots[0]->GetComponent<CallSink>()->Calls, (std::vector<std::string>{"Count(1)", "Hit()"}));
  auto* animator = b->Object().GetComponent<UiAnimator>();
  ASSERT_EQ(animator->States.size(), 2u);
  EXPECT_EQ(animator->States[1].Motion, UiMotion::Shake);

  // This binding has a target but no "op"; loading must fail and the message must name the missing
  // key.
  const char* bad = R"({"objects": [{"name": "B", "components": [{"type": "Button", "OnClick": [{"target": "B"}]}]}]})";
  // The list still holds the roots of the first load.
  roots.clear();
  EXPECT_FALSE(ParseData(bad, "bad.json", file, error) && BuildObjects(scene.engine, file, "bad.json", roots, error));
  EXPECT_NE(error.find("op"), std::string::npos) << error;
}

}  // namespace
}  // namespace shackle::uitest
