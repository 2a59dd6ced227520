// The interface service: once a frame, after the game's work (OnLateFrame), it lays out every shown
// canvas, hands pointer presses to the topmost element under the pointer, and builds the renderer's
// screen overlay in draw order (children after their parent, siblings in order, canvases by sort
// order). It also ticks the tweens (OnFrame), owns the font and the sprite library, and answers the
// scenario runner's "button bound to this operation".
//
// Clocks: tweens, UiAnimator, Spin and Pulse use the unscaled frame time by default (interface motion
// carries on while the game is paused); each can be switched to the game clock.
// Pointer: Input's pointer position is taken as render-target pixels (the window's drawable, origin
// bottom-left). A press goes to the topmost raycast target (an image or text marked so, a control, the
// joystick's area); the nearest button, toggle, input field or joystick at or above it takes it. A
// click is a press and a release on the same control; a non-interactable control takes nothing but
// still blocks what lies under it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Render.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiGeometry.h"

namespace shackle {

class Button;
class Canvas;
class FontLibrary;
class InputField;
class Joystick;
class RenderServer;
class SpriteLibrary;
class Text;
class UiImage;
// The service's private records, defined in UiInternal.h.
struct UiHitTarget;
struct UiTween;
enum class UiTweenKind : uint8_t;

// One interface element as a player sees it: its path of object names from its canvas
// ("Canvas/HUD/Money") and the text it shows, if it shows one.
struct UiShownElement {
  std::string path;
  std::optional<std::string> text;
};

class UiService : public EngineService {
 public:
  explicit UiService(Engine& engine);
  ~UiService() override;

  // Where sprites/ is (the assets folder). Empty: the renderer service's assets folder.
  void SetAssetsFolder(std::string folder);
  // Where drawn sprites are kept between runs (see SpriteLibrary::SetCacheFolder); empty: nowhere.
  void SetSpriteCacheFolder(std::string folder);
  // The sprite library, loaded from the assets folder on first use.
  SpriteLibrary& Sprites();
  // The font, found on first use.
  FontLibrary& Fonts();
  // Loads the sprites and the font now and hands their pictures to the renderer's server, which the
  // first Update would otherwise do (a launch does it while its window opens). Draws nothing.
  void PrepareTextures();

  // Size of the target the interface is laid out for: the renderer's target (headless 540 x 960).
  int TargetWidth() const;
  int TargetHeight() const;

  // Lays out, handles the pointer and builds the overlay (OnLateFrame does this each frame).
  void Update();
  // Only the layout, e.g. after moving elements in a test.
  void Layout();
  void OnFrame() override;
  void OnLateFrame() override { Update(); }
  void OnObjectDestroyed(SceneObject& object) override;

  // The overlay of the last Update, as handed to the renderer.
  const std::vector<OverlayVertex>& OverlayVertices() const { return overlay_.vertices; }
  const std::vector<uint32_t>& OverlayIndices() const { return overlay_.indices; }
  const std::vector<OverlayDrawCommand>& OverlayCommands() const { return overlay_.commands; }
  TextureId GlyphTexture() const { return glyphTexture_; }

  // The topmost raycast target under a target pixel after the last layout; null when none.
  SceneObject* HitTest(Vector2 pixels) const;
  // A shown, active, interactable button bound to that operation on a drawn canvas (the earliest
  // shown canvas first, then the button shown first); null when none. For the scenario runner's
  // "button" action.
  Button* FindButtonBoundTo(std::string_view operation) const;
  // The same for a button bound to the operation with that argument (none: any argument).
  Button* FindButtonBoundTo(std::string_view operation, const OperationArgument& argument) const;
  // Every shown element of the drawn canvases, in drawing order: active objects with a rectangle
  // under a shown canvas. For the scenario's "ui" line.
  std::vector<UiShownElement> ShownElements() const;

  // ---- Tweens ----
  // Moves the object's local position (world position for Move) to `to` over `seconds`.
  TweenHandle MoveLocal(SceneObject& object, Vector3 to, float seconds, Ease ease = Ease::Linear);
  TweenHandle Move(SceneObject& object, Vector3 to, float seconds, Ease ease = Ease::Linear);
  TweenHandle Scale(SceneObject& object, Vector3 to, float seconds, Ease ease = Ease::Linear);
  // The alpha of the object's image or text.
  TweenHandle Fade(SceneObject& object, float alpha, float seconds, Ease ease = Ease::Linear);
  // Kills every tween of an object (no completion calls).
  void KillTweens(SceneObject& object);
  size_t RunningTweenCount() const;

  // Bookkeeping for components (not for game code).
  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  void Register(Button* button);
  void Unregister(Button* button);
  void SetFocus(InputField* field);
  void ClearFocus(InputField* field);
  InputField* FocusedField() const;
  bool IsTweenPlaying(uint64_t id) const;
  void KillTween(uint64_t id);
  void SetTweenCallback(uint64_t id, std::function<void()> callback);
  void SetTweenGameTime(uint64_t id);
  void SetTweenDelay(uint64_t id, float seconds);

 private:
  // The pixel rectangle the walk is clipping to (masks above the current element).
  struct Clip {
    bool on = false;
    UiRect rect;
  };
  TweenHandle AddTween(SceneObject& object, UiTweenKind kind, Vector3 to, float seconds, Ease ease);
  UiTween* FindTween(uint64_t id);
  const UiTween* FindTween(uint64_t id) const;
  Vector3 TweenValue(const UiTween& t) const;
  void ApplyTween(UiTween& t, Vector3 value);
  void SortedCanvases(std::vector<Canvas*>& out) const;
  void PlaceCanvas(Canvas& canvas);
  // Places every drawn canvas and walks its elements: emitting the overlay, or collecting hit targets.
  void WalkCanvases(bool emit);
  void Walk(SceneObject& object, const UiRect& parentRect, bool emit);
  void Emit(SceneObject& object, const UiRect& rect);
  void EmitImage(UiImage& image, const UiRect& rect, const Matrix4& toPixels, Color tint);
  void EmitText(Text& text, const UiRect& rect, const Matrix4& toPixels);
  void EmitJoystick(Joystick& joystick);
  void EmitSprite(const std::string& sprite, Vector2 centre, float size, Color color);
  void HandlePointer();
  void UseTexture(TextureId texture);
  void SyncTextures(RenderServer& server);
  UiSpriteArea SpriteArea(const std::string& name, TextureId& texture, float localPerPixel);

  Engine& engine_;
  std::string assetsFolder_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<SpriteLibrary> sprites_;
  bool spritesLoaded_ = false;
  std::vector<Canvas*> canvases_;
  uint64_t canvasOrder_ = 0;
  std::vector<Button*> buttons_;
  ObjectRef focused_;
  std::vector<UiTween> tweens_;
  uint64_t nextTweenId_ = 1;

  std::vector<UiHitTarget> hits_;
  ObjectRef pressed_;  // the control that took the current press
  OverlayBuilder overlay_;
  UiShapes shapes_;
  TextLayoutResult textScratch_;
  std::vector<Canvas*> canvasScratch_;
  // Textures on the current server.
  RenderServer* textureServer_ = nullptr;
  std::vector<TextureId> spriteTextures_;
  int spriteGeneration_ = -1;
  TextureId glyphTexture_;
  int glyphGeneration_ = -1;
  Clip clip_;
  int textFloorPixels_ = 0;  // MinTextPixels of the canvas being walked
};

}  // namespace shackle
