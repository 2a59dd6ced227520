// CPU particle system: emitters with fixed pools, recipes read from JSON, deterministic random numbers
// so headless runs repeat exactly with the same seed.

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/DataNode.h"
#include "platform/core/Handle.h"
#include "platform/render/Render.h"

namespace shackle {

// Looks up the colour at t among keys that must be sorted by time, as ParseParticleRecipe leaves
// them. Outside the keys the nearest end colour holds, and no keys at all gives white. Two keys at
// the same time make a hard step: t up to that time blends towards the first, anything later
// starts from the second.
Color EvaluateGradient(std::span<const ColorKey> keys, float t) {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      // Position within the segment: with keys at 0.2 and 0.6, t = 0.3 gives (0.3 - 0.2) / 0.4 =
      // 0.25, a quarter of the way to the later colour.
      return Lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].time) / span : 1.0f);
    }
  return keys.back().color;
}

namespace {

// Each reader is given the recipe object and reports what is wrong; the caller adds where.
bool ReadFloat(const DataNode& j, const char* key, float* out, std::string& error) {
  const DataNode* v = j.Member(key);
  // An absent key counts as success and leaves *out alone, so the recipe keeps its default.
  if (!v) return true;
  if (!v->IsNumber()) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  *out = float(v->number);
  return true;
}

// "key": number or [min, max].
bool ReadRange(const DataNode& j, const char* key, float* lo, float* hi, std::string& error) {
  const DataNode* v = j.Member(key);
  if (!v) return true;
  // A single number sets both ends, so Random::Range later returns exactly that value.
  if (v->IsNumber()) {
    *lo = *hi = float(v->number);
    return true;
  }
  // The order of the two ends is not checked here; ParseParticleRecipe checks it for the lifetime
  // alone.
  if (v->IsArray() && v->items.size() == 2 && v->items[0].IsNumber() && v->items[1].IsNumber()) {
    *lo = float(v->items[0].number);
    *hi = float(v->items[1].number);
    return true;
  }
  error = std::string("\"") + key + "\" must be a number or [min, max]";
  return false;
}

// True for an empty list as well, so the callers test the item count first.
bool AllNumbers(const DataNode& v) {
  return std::all_of(v.items.begin(), v.items.end(), [](const DataNode& e) { return e.IsNumber(); });
}

bool ReadVector(const DataNode& v, Vector3* out) {
  if (!v.IsArray() || v.items.size() != 3 || !AllNumbers(v)) return false;
  *out = {float(v.items[0].number), float(v.items[1].number), float(v.items[2].number)};
  return true;
}

// Three numbers give an opaque colour; a fourth is the alpha. *out is untouched on failure.
bool ReadColor(const DataNode& v, Color* out) {
  if (!v.IsArray() || (v.items.size() != 3 && v.items.size() != 4) || !AllNumbers(v)) return false;
  *out = {float(v.items[0].number), float(v.items[1].number), float(v.items[2].number),
          v.items.size() == 4 ? float(v.items[3].number) : 1.0f};
  return true;
}

// Small fast generator (xorshift); std distributions differ between standard libraries.
struct Random {
  // Must never be 0: the shifts and xors would keep it at 0 for good. A non-zero state stays
  // non-zero, so seeding it properly once is enough.
  uint32_t state;
  float Next01() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to 16777215/16777216 and
    // never reaches 1.
    return float(state >> 8) * (1.0f / 16777216.0f);
  }
  // Uses up one random number even when lo equals hi, so a fixed value and a range advance the
  // sequence alike.
  float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }
};

struct Particle {
  Vector3 position, velocity;
  float age = 0, lifetime = 1, size = 1, rotation = 0;
};

struct Emitter {
  // The emitter's own copy: the shape setters change this emitter only, and replacing a recipe in
  // the system leaves running emitters as they are.
  ParticleRecipe recipe;
  Vector3 position;
  Quaternion rotation;
  // Handed back in ParticleFinished; ParticleEffect keeps its packed component id here.
  uint64_t userData = 0;
  std::vector<Particle> particles;  // live particles first, [0, liveCount)
  // What is drawn, rebuilt from the live particles at the end of each step.
  std::vector<ParticleView> views;
  int liveCount = 0;
  float time = 0;         // within the cycle
  float emitCarry = 0;    // fractional particles owed by the rate
  // Index of the first burst not yet fired in this cycle; relies on the bursts being sorted by
  // time.
  size_t nextBurst = 0;
  bool emitting = true;
  // Keeps a finished one-shot from being reported again on every later step; Play resets it.
  bool finishedReported = false;
  bool fixedRotation = false;
  float startRotation = 0;
};

}  // namespace

// Builds the recipe in a local and moves it to *out only at the end, so a failed parse leaves the
// caller's recipe unchanged. Keys that are absent keep the defaults of ParticleRecipe.
bool ParseParticleRecipe(const std::string& text, const std::string& fileName, ParticleRecipe* out,
                         std::string& error) {
  DataNode j;
  if (!ParseData(text, fileName, j, error)) return false;
  // Faults point at the key they are about, or at the recipe's start.
  const DataNode* at = &j;
  auto fail = [&](const std::string& what) {
    error = DataError(fileName, at->line, what);
    return false;
  };
  if (!j.IsObject()) return fail("not a JSON object");
  static const char* known[] = {"name", "duration", "looping", "maxParticles", "rate", "bursts", "lifetime",
                                "speed", "size", "sizeEnd", "rotation", "angularSpeed", "gravity", "drag",
                                "orbitSpeed", "colorOverLife", "shape", "coneAngle", "shapePosition",
                                "shapeScale", "alignment", "softRound"};
  // Unknown keys are refused, so a misspelt one is reported instead of silently leaving a default
  // in place. A new key has to be added to the list above as well as read below.
  for (const auto& [key, value] : j.members)
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return key == k; }) == std::end(known)) {
      at = &value;
      return fail("unknown key \"" + key + "\"");
    }
  // The member of that key, remembered as the place of the next fault.
  auto member = [&](const char* key) {
    const DataNode* v = j.Member(key);
    if (v) at = v;
    return v;
  };
  ParticleRecipe r;
  if (const DataNode* v = member("name")) {
    if (!v->IsString()) return fail("\"name\" must be a string");
    r.name = v->text;
  }
  if (const DataNode* v = member("looping")) {
    if (!v->IsBool()) return fail("\"looping\" must be true or false");
    r.looping = v->boolean;
  }
  if (const DataNode* v = member("softRound")) {
    if (!v->IsBool()) return fail("\"softRound\" must be true or false");
    r.softRound = v->boolean;
  }
  if (const DataNode* v = member("maxParticles")) {
    // CreateEmitter allocates the whole pool up front, so this bound also limits the memory one
    // emitter can take.
    if (!v->IsNumber() || !v->isInteger || v->integer <= 0 || v->integer > 100000)
      return fail("\"maxParticles\" must be an integer in 1..100000");
    r.maxParticles = int(v->integer);
  }
  std::string why;
  // The lookups above left the fault position at the last key they found; start again from the
  // recipe itself.
  at = &j;
  // The chain stops at the first reader that fails, so the message is about that one key.
  if (!ReadFloat(j, "duration", &r.duration, why) || !ReadFloat(j, "rate", &r.rate, why) ||
      !ReadRange(j, "lifetime", &r.lifetimeMin, &r.lifetimeMax, why) ||
      !ReadRange(j, "speed", &r.speedMin, &r.speedMax, why) ||
      !ReadRange(j, "size", &r.sizeMin, &r.sizeMax, why) || !ReadFloat(j, "sizeEnd", &r.sizeEnd, why) ||
      !ReadRange(j, "rotation", &r.rotationMin, &r.rotationMax, why) ||
      !ReadFloat(j, "angularSpeed", &r.angularSpeed, why) || !ReadFloat(j, "gravity", &r.gravity, why) ||
      !ReadFloat(j, "drag", &r.drag, why) || !ReadFloat(j, "orbitSpeed", &r.orbitSpeed, why) ||
      !ReadFloat(j, "coneAngle", &r.coneAngle, why)) {
    // The message names its key in quotes: point at that key's line.
    for (const auto& [key, value] : j.members)
      if (why.rfind("\"" + key + "\"", 0) == 0) at = &value;
    return fail(why);
  }
  // StepEmitter wraps a looping emitter's time with fmod by this duration, which needs a divisor
  // other than 0.
  if (r.duration <= 0) {
    member("duration");
    return fail("\"duration\" must be positive");
  }
  if (r.lifetimeMin <= 0 || r.lifetimeMax < r.lifetimeMin) {
    member("lifetime");
    return fail("\"lifetime\" must be positive with min <= max");
  }
  if (r.rate < 0) {
    member("rate");
    return fail("\"rate\" must not be negative");
  }
  if (const DataNode* bursts = member("bursts")) {
    if (!bursts->IsArray()) return fail("\"bursts\" must be a list of {\"time\", \"count\"}");
    for (const DataNode& b : bursts->items) {
      at = &b;
      const DataNode* count = b.Member("count");
      const DataNode* time = b.Member("time");
      // The count is checked against the limits of int before it is narrowed below. A count of
      // zero or less is accepted and spawns nothing; a missing time means the start of the cycle.
      if (!b.IsObject() || !count || !count->IsNumber() || !count->isInteger || count->integer < INT_MIN ||
          count->integer > INT_MAX || (time && !time->IsNumber()))
        return fail("each burst needs an integer \"count\" and a number \"time\"");
      r.bursts.push_back({time ? float(time->number) : 0.0f, int(count->integer)});
    }
    // StepEmitter walks the bursts with one forward index and stops at the first that is not due,
    // so an early burst listed late would be held up without this sort.
    std::sort(r.bursts.begin(), r.bursts.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  if (const DataNode* keys = member("colorOverLife")) {
    if (!keys->IsArray() || keys->items.empty()) return fail("\"colorOverLife\" must be a list of keys");
    // The file's keys replace the default ones rather than adding to them.
    r.colorOverLife.clear();
    for (const DataNode& k : keys->items) {
      at = &k;
      ColorKey key;
      const DataNode* t = k.Member("t");
      const DataNode* color = k.Member("color");
      if (!k.IsObject() || !t || !t->IsNumber() || !color || !ReadColor(*color, &key.color))
        return fail("each colour key needs \"t\" and \"color\": [r, g, b(, a)]");
      key.time = float(t->number);
      r.colorOverLife.push_back(key);
    }
    // EvaluateGradient searches forward and needs ascending times.
    std::sort(r.colorOverLife.begin(), r.colorOverLife.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  if (const DataNode* v = member("shape")) {
    static const std::pair<const char*, EmissionShape> shapes[] = {
        {"point", EmissionShape::Point}, {"sphere", EmissionShape::Sphere}, {"box", EmissionShape::Box},
        {"cone", EmissionShape::Cone}, {"circle", EmissionShape::Circle}};
    std::string name = v->IsString() ? v->text : "";
    auto it = std::find_if(std::begin(shapes), std::end(shapes), [&](auto& s) { return name == s.first; });
    if (it == std::end(shapes)) return fail("\"shape\" must be point, sphere, box, cone or circle");
    r.shape = it->second;
  }
  if (const DataNode* v = member("alignment")) {
    std::string a = v->IsString() ? v->text : "";
    if (a == "camera") r.alignment = ParticleAlignment::Camera;
    else if (a == "ground") r.alignment = ParticleAlignment::Ground;
    else return fail("\"alignment\" must be camera or ground");
  }
  if (const DataNode* v = member("shapePosition"); v && !ReadVector(*v, &r.shapePosition))
    return fail("\"shapePosition\" must be [x, y, z]");
  if (const DataNode* v = member("shapeScale"); v && !ReadVector(*v, &r.shapeScale))
    return fail("\"shapeScale\" must be [x, y, z]");
  *out = std::move(r);
  return true;
}

// Every ParticleSystem is one of these (ParticleSystem::Create); its calls reach it through State().
struct ParticleState final : ParticleSystem {
  HandlePool<EmitterId, Emitter> emitters;
  std::vector<ParticleRecipe> recipes;
  std::vector<ParticleFinished> finished;
  // One sequence shared by all emitters: a repeatable run needs the same seed and also the same
  // order of emitters, spawns and steps. One extra draw anywhere shifts every later number.
  Random random;

  // Takes the next free place in the pool and picks a start point and direction in the emitter's
  // local space by shape, then turns both into world space. With a full pool it returns before
  // drawing any random number.
  void Spawn(Emitter& e) {
    if (e.liveCount >= int(e.particles.size())) return;  // pool full: the effect is capped, not grown
    const ParticleRecipe& r = e.recipe;
    Particle& p = e.particles[size_t(e.liveCount++)];
    Vector3 local, direction{0, 1, 0};
    Vector3 s = r.shapeScale;
    switch (r.shape) {
      case EmissionShape::Point: {
        // Any direction.
        direction = Vector3{random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1)}.Normalized();
        // A unit vector has squared length 1, so anything under a half means the draw was too
        // close to zero to give a direction.
        if (direction.LengthSquared() < 0.5f) direction = Vector3::Up();
        break;
      }
      case EmissionShape::Sphere: {
        direction = Vector3{random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1)}.Normalized();
        if (direction.LengthSquared() < 0.5f) direction = Vector3::Up();
        // The cube root keeps particles from crowding the centre: a draw of 0.125 gives half the
        // full radius, and the ball inside that holds an eighth of the volume. At scale 1 the
        // sphere is 1 across.
        local = Scale(direction * (0.5f * std::cbrt(random.Next01())), s);
        break;
      }
      case EmissionShape::Box:
        // The members of a braced list are evaluated left to right, so x, y and z draw in a fixed
        // order; as plain function arguments the order would be up to the compiler and runs could
        // differ.
        local = Scale({random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f)}, s);
        direction = Vector3::Up();
        break;
      case EmissionShape::Cone: {
        // Upwards (local y) within the cone's half angle, from a disc of the base radius.
        float a = random.Range(0, 2 * kPi), spread = std::tan(r.coneAngle * kDegToRad) * std::sqrt(random.Next01());
        // The same angle sets the lean and the place on the base disc, so each particle leans away
        // from the axis on its own side. With a 45 degree cone and a draw of 0.25, the spread is 1
        // * 0.5, a tilt of about 27 degrees.
        direction = Vector3{std::cos(a) * spread, 1, std::sin(a) * spread}.Normalized();
        float rr = 0.5f * std::sqrt(random.Next01());
        local = Scale({std::cos(a) * rr, 0, std::sin(a) * rr}, s);
        break;
      }
      case EmissionShape::Circle: {
        float a = random.Range(0, 2 * kPi);
        // On the rim, not inside the disc, moving straight outwards. The scale stretches the start
        // position but not the direction.
        local = Scale({std::cos(a) * 0.5f, 0, std::sin(a) * 0.5f}, s);
        direction = Vector3{std::cos(a), 0, std::sin(a)};
        break;
      }
    }
    // The position is fixed in world space at birth, so an emitter that moves on leaves its
    // particles behind as a trail.
    p.position = e.position + e.rotation * (local + r.shapePosition);
    p.velocity = (e.rotation * direction) * random.Range(r.speedMin, r.speedMax);
    p.age = 0;
    p.lifetime = random.Range(r.lifetimeMin, r.lifetimeMax);
    p.size = random.Range(r.sizeMin, r.sizeMax);
    // A fixed rotation skips the random draw, so setting it also changes the numbers that follow.
    p.rotation = e.fixedRotation ? e.startRotation : random.Range(r.rotationMin, r.rotationMax);
  }

  // Runs one emitter in a set order: emit, move and age, rebuild the views, report the end.
  // Particles born in this step are moved and aged by the whole dt along with the older ones.
  void StepEmitter(EmitterId id, Emitter& e, float dt) {
    const ParticleRecipe& r = e.recipe;
    if (e.emitting) {
      float before = e.time;
      e.time += dt;
      // Emission stops at the end of the cycle even within a step: with duration 1, a step from
      // 0.9 to 1.1 emits for 0.1 only.
      float emitEnd = std::min(e.time, r.duration);
      while (e.nextBurst < r.bursts.size() && r.bursts[e.nextBurst].time <= emitEnd) {
        for (int i = 0; i < r.bursts[e.nextBurst].count; ++i) Spawn(e);
        ++e.nextBurst;
      }
      // Fractions carry over so slow rates keep their average: rate 10 and dt 0.25 owe 2.5, which
      // spawns two and keeps 0.5, and the next step owes 3.0 and spawns three.
      e.emitCarry += r.rate * std::max(0.0f, emitEnd - before);
      while (e.emitCarry >= 1.0f) {
        Spawn(e);
        e.emitCarry -= 1.0f;
      }
      if (e.time >= r.duration) {
        if (r.looping) {
          // Keeps the overshoot so the loop does not drift: duration 2 and time 2.1 go on from
          // 0.1. Bursts at or before that time fire in the next step, because the burst test only
          // asks whether they are due.
          e.time = std::fmod(e.time, r.duration);
          e.nextBurst = 0;
        } else {
          e.emitting = false;
        }
      }
    }
    // Move and age; a dead particle is replaced by the last live one so the live set stays packed.
    Vector3 gravity{0, -9.81f * r.gravity, 0};
    // Held at 0 so strong drag or a long step stops a particle instead of reversing it: drag 2
    // with dt 0.1 keeps 0.8 of the speed, drag 20 would give -1.
    float damping = std::max(0.0f, 1.0f - r.drag * dt);
    Vector3 up = e.rotation * Vector3::Up();
    Quaternion orbit = Quaternion::AngleAxis(r.orbitSpeed * dt, up);
    for (int i = 0; i < e.liveCount;) {
      Particle& p = e.particles[size_t(i)];
      p.age += dt;
      if (p.age >= p.lifetime) {
        p = e.particles[size_t(--e.liveCount)];
        // The index stays put because the particle just moved into this place has not been aged in
        // this step yet.
        continue;
      }
      p.velocity = (p.velocity + gravity * dt) * damping;
      p.position += p.velocity * dt;
      if (r.orbitSpeed != 0) {
        // The orbit turns around the emitter's present position and up axis, so here, unlike in
        // plain flight, moving the emitter does affect live particles. The velocity turns too, or
        // the path would not follow the orbit.
        p.position = e.position + orbit * (p.position - e.position);
        p.velocity = orbit * p.velocity;
      }
      p.rotation += r.angularSpeed * dt;
      ++i;
    }
    e.views.resize(size_t(e.liveCount));
    for (int i = 0; i < e.liveCount; ++i) {
      const Particle& p = e.particles[size_t(i)];
      // Survivors have an age above 0 and below their lifetime, so the division is by a positive
      // number and t stays under 1.
      float t = p.age / p.lifetime;
      // The end size is a factor on the particle's own size, not a size in itself: size 0.4 with
      // factor 0.5 at half its life gives 0.4 * 0.75 = 0.3.
      e.views[size_t(i)] = {p.position, p.size * LerpUnclamped(1.0f, r.sizeEnd, t), p.rotation,
                            EvaluateGradient(r.colorOverLife, t)};
    }
    // Reported once per play, when emission is over and the last particle is gone. A looping
    // emitter is never reported, even after Stop.
    if (!e.emitting && e.liveCount == 0 && !r.looping && !e.finishedReported) {
      e.finishedReported = true;
      finished.push_back({id, e.userData});
    }
  }
};

namespace {
// The cast holds because ParticleSystem::Create makes a ParticleState; any other subclass would
// break it.
ParticleState& State(ParticleSystem* system) { return static_cast<ParticleState&>(*system); }
const ParticleState& State(const ParticleSystem* system) { return static_cast<const ParticleState&>(*system); }
}  // namespace

std::unique_ptr<ParticleSystem> ParticleSystem::Create(uint32_t seed) {
  auto system = std::make_unique<ParticleState>();
  // Seed 0 would leave the generator stuck at 0, so it is replaced by 1 and gives the same run as
  // seed 1.
  system->random.state = seed ? seed : 1;
  return system;
}
ParticleSystem::~ParticleSystem() = default;

// Returns how many recipes loaded. A bad file adds its message to errors and the rest still load;
// a folder that cannot be opened adds one message and gives 0.
int ParticleSystem::LoadRecipes(const std::string& folder, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int loaded = 0;
  std::vector<fs::path> files;
  for (auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) errors.push_back(folder + ": " + ec.message());
  // Directory order is unspecified; sorting makes the order of recipes and messages the same
  // everywhere.
  std::sort(files.begin(), files.end());
  for (auto& path : files) {
    std::string text, error;
    ParticleRecipe recipe;
    if (!ReadTextFile(path.string(), text, error) || !ParseParticleRecipe(text, path.string(), &recipe, error)) {
      errors.push_back(error);
      continue;
    }
    // The file name without its extension is the name to look up, whatever the JSON's own "name"
    // says.
    recipe.name = path.stem().string();
    AddRecipe(std::move(recipe));
    ++loaded;
  }
  return loaded;
}

// A recipe of the same name is replaced in place. A new one can make the vector reallocate, so
// pointers from FindRecipe must not be kept across this call.
void ParticleSystem::AddRecipe(ParticleRecipe recipe) {
  for (auto& r : State(this).recipes)
    if (r.name == recipe.name) {
      r = std::move(recipe);
      return;
    }
  State(this).recipes.push_back(std::move(recipe));
}

const ParticleRecipe* ParticleSystem::FindRecipe(const std::string& name) const {
  for (auto& r : State(this).recipes)
    if (r.name == name) return &r;
  return nullptr;
}

// The new emitter is already emitting from time 0, so no Play is needed after it. Its first
// particles appear at the next Step, which lets the caller set shape and rotation first.
EmitterId ParticleSystem::CreateEmitter(const ParticleRecipe& recipe, Vector3 position, Quaternion rotation) {
  Emitter e;
  e.recipe = recipe;
  e.position = position;
  e.rotation = rotation;
  // The pool gets its full size here and never grows; at least one place is kept for recipes built
  // in code, which skip the parser's check.
  e.particles.resize(size_t(std::max(1, recipe.maxParticles)));
  // Reserved for a full pool, so rebuilding the views each step needs no allocation.
  e.views.reserve(e.particles.size());
  return State(this).emitters.Add(std::move(e));
}

EmitterId ParticleSystem::CreateEmitter(const std::string& recipeName, Vector3 position, Quaternion rotation) {
  const ParticleRecipe* r = FindRecipe(recipeName);
  // An unknown recipe gives the empty id; the other calls find no emitter for it and do nothing.
  return r ? CreateEmitter(*r, position, rotation) : EmitterId{};
}

void ParticleSystem::DestroyEmitter(EmitterId id) { State(this).emitters.Remove(id); }
bool ParticleSystem::IsAlive(EmitterId id) const { return State(this).emitters.Get(id) != nullptr; }

void ParticleSystem::SetTransform(EmitterId id, Vector3 position, Quaternion rotation) {
  // Takes effect for particles spawned from now on, and for the centre and axis of an orbit.
  if (auto* e = State(this).emitters.Get(id)) e->position = position, e->rotation = rotation;
}
void ParticleSystem::SetShapePosition(EmitterId id, Vector3 position) {
  if (auto* e = State(this).emitters.Get(id)) e->recipe.shapePosition = position;
}
void ParticleSystem::SetShapeScale(EmitterId id, Vector3 scale) {
  if (auto* e = State(this).emitters.Get(id)) e->recipe.shapeScale = scale;
}
void ParticleSystem::SetStartRotation(EmitterId id, float radians) {
  // Holds for later spawns; particles already alive keep their rotation, and nothing switches back
  // to the recipe's random range.
  if (auto* e = State(this).emitters.Get(id)) e->fixedRotation = true, e->startRotation = radians;
}
void ParticleSystem::SetUserData(EmitterId id, uint64_t userData) {
  if (auto* e = State(this).emitters.Get(id)) e->userData = userData;
}
uint64_t ParticleSystem::UserData(EmitterId id) const {
  auto* e = State(this).emitters.Get(id);
  return e ? e->userData : 0;
}
// Starts the cycle again without removing live particles, so a quick replay overlaps the previous
// one; Clear removes them.
void ParticleSystem::Play(EmitterId id) {
  if (auto* e = State(this).emitters.Get(id)) {
    e->emitting = true;
    e->time = 0;
    e->emitCarry = 0;
    e->nextBurst = 0;
    e->finishedReported = false;
  }
}
void ParticleSystem::Stop(EmitterId id) {
  // Live particles go on until they age out, and only then does a one-shot count as finished.
  if (auto* e = State(this).emitters.Get(id)) e->emitting = false;
}
// Empties particles and views together so their counts agree before the next step. Emission is
// left as it was, so a playing emitter fills up again.
void ParticleSystem::Clear(EmitterId id) {
  if (auto* e = State(this).emitters.Get(id)) {
    e->liveCount = 0;
    e->views.clear();
  }
}
bool ParticleSystem::IsEmitting(EmitterId id) const {
  auto* e = State(this).emitters.Get(id);
  return e && e->emitting;
}
int ParticleSystem::ParticleCount(EmitterId id) const {
  auto* e = State(this).emitters.Get(id);
  return e ? e->liveCount : 0;
}
int ParticleSystem::TotalParticleCount() const {
  int n = 0;
  State(this).emitters.ForEach([&](EmitterId, const Emitter& e) { n += e.liveCount; });
  return n;
}

void ParticleSystem::Step(float dt) {
  // Cleared even when dt is 0 or less, so a paused frame does not deliver the last step's reports
  // twice.
  State(this).finished.clear();
  if (dt <= 0) return;
  // Finished emitters are only recorded during the walk; their owners can destroy them after Step
  // returns, when the pool is no longer being visited.
  State(this).emitters.ForEach([&](EmitterId id, Emitter& e) { State(this).StepEmitter(id, e, dt); });
}

// Holds the reports of the latest Step only; read it before the next one clears it.
const std::vector<ParticleFinished>& ParticleSystem::Finished() const { return State(this).finished; }

// Shows the views as the last Step left them, skipping emitters with no particles. The span points
// into the emitter's own storage, so the callback must use or copy it before the next Step or
// Clear.
void ParticleSystem::ForEachEmitter(void (*fn)(const EmitterView&, void*), void* context) const {
  State(this).emitters.ForEach([&](EmitterId, const Emitter& e) {
    if (e.liveCount > 0) fn({e.recipe.alignment, e.recipe.softRound, std::span<const ParticleView>(e.views)}, context);
  });
}

}  // namespace shackle
