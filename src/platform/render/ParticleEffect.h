// A particle effect on a scene object, from a recipe in assets/particles/<Recipe>.json: dust where a
// wall breaks, footprints, sparks, confetti... The emitter follows its object. A one-shot effect can
// destroy its object when it is over, so effect templates clean up after themselves.
#pragma once

#include <optional>
#include <string>

#include "platform/core/Core.h"
#include "platform/render/Render.h"
#include "platform/render/RenderService.h"

namespace shackle {

class ParticleEffect : public Component {
 public:
  std::string Recipe;
  // Plays whenever the effect is shown: at creation (at the latest before its first frame, so a Recipe
  // set just after AddComponent plays too), and again when its object is shown after hiding.
  bool PlayOnCreate = true;
  // Once a one-shot effect has emitted its cycle and its last particle is gone, its object is destroyed.
  bool DestroyWhenFinished = false;

  // Restarts the cycle (making the emitter on first use). False when the recipe cannot be found; the
  // reason is in LastError().
  bool Play();
  // Ends emission; live particles fade out as they would.
  void Stop();
  // Emitting, or particles still alive.
  bool IsPlaying() const;
  int ParticleCount() const;
  // Offset and size of the emission shape in the object's space (a dust cloud takes the wall's scale,
  // a tower's cloud its collider's centre). Kept for later plays.
  void SetShapePosition(Vector3 position);
  void SetShapeScale(Vector3 scale);
  // Fixed start rotation of every particle, radians (footprints point the way he runs).
  void SetStartRotation(float radians);
  const std::string& LastError() const { return error_; }
  EmitterId Handle() const { return emitter_; }

  void OnCreate() override;
  void OnStart() override;
  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<ParticleEffect>& c) {
    SHACKLE_FIELD(c, Recipe);
    SHACKLE_FIELD(c, PlayOnCreate);
    SHACKLE_FIELD(c, DestroyWhenFinished);
    c.Operation("Play", &ParticleEffect::PlayOperation);
    SHACKLE_OPERATION(c, Stop);
  }

  ParticleEffect() = default;
  ParticleEffect(const ParticleEffect& other)
      : Component(other), Recipe(other.Recipe), PlayOnCreate(other.PlayOnCreate),
        DestroyWhenFinished(other.DestroyWhenFinished), shapePosition_(other.shapePosition_),
        shapeScale_(other.shapeScale_), startRotation_(other.startRotation_) {}

 private:
  friend class RenderService;
  void PlayOperation() { Play(); }
  // Called by RenderService: the emitter follows the object; a finished one-shot arrives here.
  void PushTransform(ParticleSystem& particles) const;
  void Finished();
  void DestroyEmitter();

  std::optional<Vector3> shapePosition_, shapeScale_;
  std::optional<float> startRotation_;
  RenderService* service_ = nullptr;
  EmitterId emitter_;
  std::string error_;
  RenderListSlot listSlot_;
};

}  // namespace shackle
