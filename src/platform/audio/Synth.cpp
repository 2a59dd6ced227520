// Turns recipe files (JSON) into clips. Two kinds of recipe:
//  - a sound: a few layered voices, each an oscillator (sine, square, saw, triangle, noise) with an
//    ADSR envelope, pitch slide, vibrato, tremolo, a noise mix, low/high-pass filters, drive, pan and
//    repeats; used for every effect;
//  - a tune ("type": "tune"): instruments (voices without a pitch) and tracks of notes at a tempo;
//    used for the looped music, whose note tails wrap round to the start so the loop is seamless.
// Unknown fields are refused, so a misspelt parameter is an error, not a silently different sound.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>


#include "platform/audio/Audio.h"
#include "platform/core/DataNode.h"

namespace shackle {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Both limits bound the working buffers before they are allocated. At the highest sample rate of
// 48000, a 20 s sound needs 960,000 frames a side and a 180 s tune 8,640,000.
constexpr double kMaxSoundSeconds = 20.0;
constexpr double kMaxTuneSeconds = 180.0;

// Thrown by Reader::Fail, Reader::Finish and the silence check, and turned into an error text in
// SynthesizeRecipeText. `where` is the dotted path of the field, empty for the root object.
struct RecipeError {
  int line;
  std::string where;
  std::string what;
};

// Frequency in Hz of a note name such as "A4", "C#5" or "Eb3"; negative when it is not one.
double NoteFrequency(std::string_view name) {
  // Counts semitones up from C, because octave numbers change at C and not at A.
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int semitone = kSemitone[name[0] - 'A'];
  std::size_t i = 1;
  // The accidental moves the semitone without touching the octave, so Cb4 becomes 59, the same
  // pitch as B3, and B#4 becomes 72, the same as C5.
  if (name[i] == '#') { ++semitone; ++i; } else if (name[i] == 'b') { --semitone; ++i; }
  if (i >= name.size()) return -1;
  int octave = 0;
  bool negative = name[i] == '-';
  if (negative) ++i;
  if (i >= name.size()) return -1;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    octave = octave * 10 + (name[i] - '0');
  }
  if (negative) octave = -octave;
  if (octave < -1 || octave > 9) return -1;
  // A4 gives 12 * 5 + 9 = 69 and so exactly 440 Hz; C4 gives 60, nine semitones lower, about 261.6
  // Hz.
  int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Reads one JSON object field by field, knowing where it is for messages, and refuses any field it
// was not asked about.
class Reader {
 public:
  // Keeps a reference to the node, so the parsed tree must outlive the Reader. Nested objects get
  // a Reader of their own, with a path built by the parent's Path.
  Reader(const DataNode& object, std::string where) : json_(object), where_(std::move(where)) {
    if (!json_.IsObject()) Fail("expected an object");
  }

  // Refuses the recipe, pointing at the field's line (or the object's, for a field that is missing).
  [[noreturn]] void Fail(const std::string& what, const std::string& key = "") const {
    const DataNode* at = key.empty() ? nullptr : json_.Member(key);
    throw RecipeError{at ? at->line : json_.line, key.empty() ? where_ : Path(key), what};
  }
  std::string Path(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }
  // Asking for a field is what makes it known to Finish, even when it is absent. An optional field
  // must therefore be asked for on each path that accepts it, or Finish will refuse it.
  bool Has(const std::string& key) {
    seen_.insert(key);
    return json_.Member(key) != nullptr;
  }
  const DataNode& Get(const std::string& key) {
    seen_.insert(key);
    const DataNode* value = json_.Member(key);
    if (!value) Fail("missing field \"" + key + "\"");
    return *value;
  }

  // The range applies only to a value written in the recipe; the fallback is returned unchecked.
  // Callers use that for markers outside the range, such as 0 for a filter that is off or -1 for a
  // slide over the whole tone.
  double Number(const std::string& key, double lo, double hi, double fallback, bool required = false) {
    if (!Has(key)) {
      if (required) Fail("missing field \"" + key + "\"");
      return fallback;
    }
    const DataNode& value = Get(key);
    if (!value.IsNumber()) Fail("expected a number", key);
    double number = value.number;
    if (!std::isfinite(number) || number < lo || number > hi) {
      std::ostringstream range;
      range << number << " is out of range " << lo << " to " << hi;
      Fail(range.str(), key);
    }
    return number;
  }

  // A pitch: a number of Hz or a note name ("C5").
  double Frequency(const std::string& key, double fallback, bool required = false) {
    if (!Has(key)) {
      if (required) Fail("missing field \"" + key + "\"");
      return fallback;
    }
    const DataNode& value = Get(key);
    if (value.IsString()) {
      double hz = NoteFrequency(value.text);
      if (hz < 0) Fail("\"" + value.text + "\" is not a note name (like C4 or F#5)", key);
      return hz;
    }
    // Zero Hz passes here, since a noise voice may use it; callers that need a real pitch check
    // for it themselves.
    return Number(key, 0.0, 20000.0, fallback);
  }

  std::string String(const std::string& key, const std::string& fallback, bool required = false) {
    if (!Has(key)) {
      if (required) Fail("missing field \"" + key + "\"");
      return fallback;
    }
    const DataNode& value = Get(key);
    if (!value.IsString()) Fail("expected a text", key);
    return value.text;
  }

  bool Bool(const std::string& key, bool fallback) {
    if (!Has(key)) return fallback;
    const DataNode& value = Get(key);
    if (!value.IsBool()) Fail("expected true or false", key);
    return value.boolean;
  }

  // Call when every field has been read: anything left is unknown (a typo, most likely).
  void Finish() const {
    // Looks at this object's own fields only, so each nested Reader needs its own Finish call. The
    // error carries the line of the unknown field, not that of the object.
    for (const auto& [key, value] : json_.members) {
      if (key == "comment") continue;  // free notes for the sound designer
      if (!seen_.count(key)) throw RecipeError{value.line, where_, "unknown field \"" + key + "\""};
    }
  }

  const std::string& Where() const { return where_; }

 private:
  const DataNode& json_;
  std::string where_;
  std::set<std::string> seen_;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One parsed layer of a sound, or one instrument of a tune. ParseTimbre fills the shared part;
// start, duration and the repeat fields are set for sounds only, gate for tunes only. For an
// instrument, frequency serves just the "x" notes.
struct Voice {
  Wave wave = Wave::Sine;
  double frequency = 440;
  double start = 0, duration = 0;
  double attack = 0.005, decay = 0, sustain = 1, release = 0.05;
  bool slide = false;
  double slideTo = 0;         // Hz, or ratio when slideRelative
  bool slideRelative = false;
  double slideTime = -1;      // seconds; -1: the whole voice
  bool slideLinear = false;
  double vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
  double tremoloRate = 0, tremoloDepth = 0;  // Hz, 0..1
  double noise = 0, duty = 0.5;
  double lowpass = 0, lowpassEnd = 0, highpass = 0;  // Hz; 0: off
  double drive = 0, gain = 1, pan = 0;
  int repeatCount = 1;
  double repeatInterval = 0, repeatPitchStep = 0, repeatGainStep = 1;
  double gate = 0.85;  // tunes: part of a note held before release
  std::uint32_t seed = 1;
};

Wave ParseWave(Reader& r) {
  std::string name = r.String("wave", "", true);
  if (name == "sine") return Wave::Sine;
  if (name == "square") return Wave::Square;
  if (name == "saw") return Wave::Saw;
  if (name == "triangle") return Wave::Triangle;
  if (name == "noise") return Wave::Noise;
  r.Fail("unknown waveform \"" + name + "\" (expected sine, square, saw, triangle or noise)", "wave");
}

// The fields shared by effect voices and tune instruments.
void ParseTimbre(Reader& r, Voice& v, bool instrument) {
  v.wave = ParseWave(r);
  if (r.Has("envelope")) {
    // A field left out of the envelope keeps the default already in `v`, so a recipe can change
    // the release alone.
    Reader e(r.Get("envelope"), r.Path("envelope"));
    v.attack = e.Number("attack", 0, 10, v.attack);
    v.decay = e.Number("decay", 0, 10, v.decay);
    v.sustain = e.Number("sustain", 0, 1, v.sustain);
    v.release = e.Number("release", 0, 10, v.release);
    e.Finish();
  }
  if (r.Has("slide")) {
    Reader s(r.Get("slide"), r.Path("slide"));
    v.slide = true;
    bool hasTo = s.Has("to"), hasSemitones = s.Has("semitones");
    // Equal flags mean both or neither were given, and either way the target would be undecided.
    if (hasTo == hasSemitones) s.Fail("give either \"to\" (a pitch) or \"semitones\"");
    if (hasTo) {
      if (instrument) s.Fail("an instrument slides by \"semitones\", its notes set the pitch", "to");
      v.slideTo = s.Frequency("to", 0, true);
      // The exponential curve multiplies the pitch by a power of target / start, which needs a
      // target above zero.
      if (v.slideTo <= 0) s.Fail("must be above 0", "to");
    } else {
      v.slideRelative = true;
      // Stored as a ratio so that it fits whatever pitch a note or repeat has: 12 semitones give
      // 2, -12 give 0.5.
      v.slideTo = std::pow(2.0, s.Number("semitones", -96, 96, 0) / 12.0);
    }
    v.slideTime = s.Number("time", 0.001, 60, -1);
    std::string curve = s.String("curve", "exponential");
    if (curve != "exponential" && curve != "linear") {
      s.Fail("unknown curve \"" + curve + "\" (expected exponential or linear)", "curve");
    }
    v.slideLinear = curve == "linear";
    s.Finish();
  }
  if (r.Has("vibrato")) {
    Reader s(r.Get("vibrato"), r.Path("vibrato"));
    v.vibratoRate = s.Number("rate", 0, 100, 0, true);
    v.vibratoDepth = s.Number("depth", 0, 24, 0, true);
    s.Finish();
  }
  if (r.Has("tremolo")) {
    Reader s(r.Get("tremolo"), r.Path("tremolo"));
    v.tremoloRate = s.Number("rate", 0, 200, 0, true);
    v.tremoloDepth = s.Number("depth", 0, 1, 0, true);
    s.Finish();
  }
  v.noise = r.Number("noise", 0, 1, 0);
  v.duty = r.Number("duty", 0.02, 0.98, 0.5);
  v.lowpass = r.Number("lowpass", 20, 20000, 0);
  v.lowpassEnd = r.Number("lowpassEnd", 20, 20000, 0);
  // The sweep in RenderTone runs from lowpass to lowpassEnd as a ratio and is reached only when
  // lowpass is on, so an end without a start is refused.
  if (v.lowpassEnd > 0 && v.lowpass == 0) r.Fail("\"lowpassEnd\" needs \"lowpass\" to sweep from", "lowpassEnd");
  v.highpass = r.Number("highpass", 20, 20000, 0);
  v.drive = r.Number("drive", 0, 50, 0);
  v.gain = r.Number("gain", 0, 4, 1);
  v.pan = r.Number("pan", -1, 1, 0);
  // The caller sets a default seed first, and it stays when the recipe names none. A double holds
  // each 32-bit integer exactly, so the seed survives the trip through Number.
  v.seed = std::uint32_t(r.Number("seed", 1, 4294967295.0, v.seed));
}

Voice ParseEffectVoice(Reader& r, std::uint32_t index) {
  Voice v;
  // Must come before ParseTimbre, which takes it as the fallback. Multiplying by the position
  // gives each layer its own noise; with equal seeds, noise layers would repeat the same random
  // values.
  v.seed = 0x9e3779b9u * (index + 1);
  ParseTimbre(r, v, false);
  // A noise voice's frequency is how often it picks a new value (0: every sample, white noise).
  v.frequency = r.Frequency("frequency", 0, v.wave != Wave::Noise);
  if (v.wave != Wave::Noise && v.frequency <= 0) r.Fail("must be above 0", "frequency");
  v.start = r.Number("start", 0, kMaxSoundSeconds, 0);
  v.duration = r.Number("duration", 0.001, kMaxSoundSeconds, 0, true);
  if (r.Has("repeat")) {
    Reader s(r.Get("repeat"), r.Path("repeat"));
    // A fraction is cut off, so a count of 2.7 plays twice. The count includes the first playing.
    v.repeatCount = int(s.Number("count", 1, 256, 1, true));
    v.repeatInterval = s.Number("interval", 0, kMaxSoundSeconds, 0, true);
    v.repeatPitchStep = s.Number("pitchStep", -48, 48, 0);
    v.repeatGainStep = s.Number("gainStep", 0, 2, 1);
    s.Finish();
  }
  r.Finish();
  return v;
}

double VoiceEnd(const Voice& v) {
  // Intervals are never negative, so the last repeat ends last. With start 0.1, three playings 0.2
  // apart and duration 0.3, the end is 0.1 + 0.4 + 0.3 = 0.8 s.
  return v.start + (v.repeatCount - 1) * v.repeatInterval + v.duration;
}

struct Xorshift {
  std::uint32_t state;
  float Next() {  // -1..1
    // These steps never turn a nonzero state into zero, but zero would stay zero for good, so the
    // state must start nonzero; RenderTone sees to that.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) * (2.0f / 4294967296.0f) - 1.0f;
  }
};

// Stereo working buffer; mono recipes keep left == right.
struct Buffer {
  // The two sides have the same length and RenderTone writes both. `stereo` only tells Finish
  // whether to keep the right side, and is set as soon as one rendered voice has a pan other than
  // 0.
  std::vector<float> left, right;
  bool stereo = false;
};

// Level of the ADSR envelope `t` seconds into a tone lasting `length` seconds (release included).
double Envelope(const Voice& v, double t, double length) {
  auto held = [&](double u) {
    // With an attack or decay of 0 its comparison is false for any time from 0 on, so neither
    // division can be by zero.
    if (u < v.attack) return u / v.attack;
    u -= v.attack;
    if (u < v.decay) return 1.0 - (1.0 - v.sustain) * (u / v.decay);
    return v.sustain;
  };
  // The release lies inside `length` and fades from the level reached when it begins. With length
  // 0.2, release 0.05 and sustain 1 it begins at 0.15; at 0.175 k is 0.5 and the level 0.25.
  double releaseStart = std::max(length - v.release, 0.0);
  if (t < releaseStart) return held(t);
  double k = v.release > 0 ? std::clamp((length - t) / v.release, 0.0, 1.0) : 0.0;
  return held(releaseStart) * k * k;  // squared: falls away like a real decay, not a ramp
}

// Renders one tone of voice `v` at pitch `hz` for `length` seconds into `out`, from `startFrame`.
// With `wrap`, samples past the end come back in at the start (looped music).
void RenderTone(const Voice& v, double hz, double length, double gain, std::int64_t startFrame,
                std::uint32_t seed, int rate, bool wrap, Buffer& out) {
  // Tones are added to what the buffer already holds, so layers, repeats and chords mix here and
  // no level is limited until Finish scales the whole. Each sample goes through oscillator, noise
  // mix, low-pass, high-pass, drive, then envelope and tremolo. The drive therefore works on the
  // full-level signal, and its colour does not change as the tone fades.
  const std::int64_t total = std::int64_t(out.left.size());
  const std::int64_t count = std::int64_t(std::llround(length * rate));
  Xorshift random{seed ? seed : 1};
  double phase = 0, held = random.Next();
  double low1 = 0, low2 = 0, highIn = 0, highOut = 0;
  const double slideTime = v.slideTime > 0 ? v.slideTime : length;
  // A ratio follows the pitch of this tone, while a target in Hz is the same for each repeat,
  // whatever pitch the repeat starts from.
  const double slideTarget = v.slideRelative ? hz * v.slideTo : v.slideTo;
  const double driveNorm = v.drive > 0 ? std::tanh(1.0 + v.drive) : 1.0;
  // Equal-power panning, scaled so that the centre leaves both sides at 1. Pan -1 gives about 1.41
  // left and 0 right, so the summed power stays the same across the range.
  const double panLeft = std::cos((v.pan + 1) * kTwoPi / 8) * std::sqrt(2.0);
  const double panRight = std::sin((v.pan + 1) * kTwoPi / 8) * std::sqrt(2.0);
  for (std::int64_t s = 0; s < count; ++s) {
    std::int64_t at = startFrame + s;
    if (at >= total) {
      // Without wrap, a tone that passes the end is cut off there. With wrap, the remainder takes
      // the tail round to the start, more than once if the tone is longer than the loop.
      if (!wrap || total == 0) break;
      at %= total;
    }
    const double t = double(s) / rate;
    double f = hz;
    // A noise voice may have a pitch of 0, which the exponential curve would divide by.
    if (v.slide && hz > 0) {
      double k = std::min(t / slideTime, 1.0);
      // Halfway from 440 to 880 Hz the linear curve is at 660 Hz and the exponential one at about
      // 622 Hz, six semitones up, which sounds like an even glide.
      f = v.slideLinear ? hz + (slideTarget - hz) * k : hz * std::pow(slideTarget / hz, k);
    }
    if (v.vibratoDepth > 0) f *= std::pow(2.0, v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t) / 12.0);
    double previousPhase = phase;
    // The phase is summed sample by sample instead of computed from t * f, so slides and vibrato
    // bend the pitch without jumps in the waveform. Keeping it in 0..1 lets the shapes below use
    // it directly.
    phase += f / rate;
    phase -= std::floor(phase);
    double x = 0;
    switch (v.wave) {
      case Wave::Sine: x = std::sin(kTwoPi * phase); break;
      case Wave::Square: x = phase < v.duty ? 1.0 : -1.0; break;
      case Wave::Saw: x = 2.0 * phase - 1.0; break;
      case Wave::Triangle: x = 1.0 - 4.0 * std::abs(phase - 0.5); break;
      case Wave::Noise:
        // A phase smaller than before has wrapped, which marks a new period. At 100 Hz and a rate
        // of 22050 a value is held for about 220 samples; at 0 Hz each sample draws a new one.
        if (f <= 0 || phase < previousPhase) held = random.Next();
        x = held;
        break;
    }
    if (v.noise > 0) x = x * (1.0 - v.noise) + random.Next() * v.noise;
    if (v.lowpass > 0) {
      double cutoff = v.lowpass;
      // The sweep moves by equal ratios over the whole tone: from 8000 to 500 Hz it passes 2000 Hz
      // at the midpoint.
      if (v.lowpassEnd > 0) cutoff = v.lowpass * std::pow(v.lowpassEnd / v.lowpass, t / length);
      // The cutoff is held below half the sample rate, at 9922.5 Hz for a rate of 22050. Two equal
      // one-pole stages in a row give a steeper slope than one.
      double a = 1.0 - std::exp(-kTwoPi * std::min(cutoff, rate * 0.45) / rate);
      low1 += a * (x - low1);
      low2 += a * (low1 - low2);
      x = low2;
    }
    if (v.highpass > 0) {
      double rc = 1.0 / (kTwoPi * v.highpass);
      double a = rc / (rc + 1.0 / rate);
      // Lets changes of the input through while a constant level dies away. highIn has to take the
      // new input only after this line has used the previous one.
      highOut = a * (highOut + x - highIn);
      highIn = x;
      x = highOut;
    }
    // Dividing by the curve's value at 1 keeps a full-scale input at full scale, so more drive
    // changes the shape and not the peak of 1.
    if (v.drive > 0) x = std::tanh(x * (1.0 + v.drive)) / driveNorm;
    double level = Envelope(v, t, length) * gain;
    // Tremolo only lowers the level. It starts at 1 and dips to 1 - depth half a cycle later, so
    // depth 1 reaches silence there.
    if (v.tremoloDepth > 0) level *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * v.tremoloRate * t));
    x *= level;
    out.left[std::size_t(at)] += float(x * panLeft);
    out.right[std::size_t(at)] += float(x * panRight);
  }
}

// Scales to the recipe's peak and packs the buffer as a clip.
ClipRef Finish(Buffer& buffer, const std::string& name, int rate, double peak) {
  float highest = 0;
  for (std::size_t i = 0; i < buffer.left.size(); ++i) {
    highest = std::max({highest, std::abs(buffer.left[i]), std::abs(buffer.right[i])});
  }
  if (highest < 1e-5f) throw RecipeError{1, "", "the recipe renders silence"};
  // Quiet mixes are raised as well as loud ones lowered: a highest sample of 2.0 with peak 0.8
  // gives a scale of 0.4. Both sides share one scale, which keeps the stereo balance.
  float scale = float(peak) / highest;
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = rate;
  clip->channels = buffer.stereo ? 2 : 1;
  clip->samples.reserve(buffer.left.size() * clip->channels);
  for (std::size_t i = 0; i < buffer.left.size(); ++i) {
    // Stereo samples are interleaved, left first, the layout in which the mixer reads channel c of
    // frame i.
    if (buffer.stereo) {
      clip->samples.push_back(buffer.left[i] * scale);
      clip->samples.push_back(buffer.right[i] * scale);
    } else {
      clip->samples.push_back(buffer.left[i] * scale);
    }
  }
  return clip;
}

ClipRef SynthesizeSound(Reader& r, const std::string& name, int rate, double peak) {
  const DataNode& voicesJson = r.Get("voices");
  if (!voicesJson.IsArray() || voicesJson.items.empty() || voicesJson.items.size() > 32) {
    r.Fail("expected a list of 1 to 32 voices", "voices");
  }
  std::vector<Voice> voices;
  double end = 0;
  for (std::size_t i = 0; i < voicesJson.items.size(); ++i) {
    Reader vr(voicesJson.items[i], r.Path("voices[" + std::to_string(i) + "]"));
    voices.push_back(ParseEffectVoice(vr, std::uint32_t(i)));
    end = std::max(end, VoiceEnd(voices.back()));
  }
  // A given length may cut the voices short or leave silence after them; without one the sound
  // ends with its last voice.
  double length = r.Number("length", 0.01, kMaxSoundSeconds, end);
  // Needed beside the range on "length", because the fallback `end` is not range-checked and
  // repeats can add up to far more than the limit.
  if (end > kMaxSoundSeconds) r.Fail("the voices run past the longest sound (20 s)", "voices");
  r.Finish();
  Buffer buffer;
  buffer.left.assign(std::size_t(std::llround(length * rate)), 0.0f);
  buffer.right = buffer.left;
  for (const Voice& v : voices) {
    if (v.pan != 0) buffer.stereo = true;
    for (int k = 0; k < v.repeatCount; ++k) {
      double start = v.start + k * v.repeatInterval;
      // Pitch and gain steps build up from repeat to repeat. At 440 Hz with pitchStep 12 and
      // gainStep 0.5, the third playing (k = 2) has 1760 Hz and a quarter of the gain.
      double hz = v.frequency * std::pow(2.0, k * v.repeatPitchStep / 12.0);
      double gain = v.gain * std::pow(v.repeatGainStep, k);
      // Each repeat shifts the seed so that its noise differs from the one before. Unsigned
      // arithmetic wraps on overflow, so the same recipe still gives the same samples.
      RenderTone(v, hz, v.duration, gain, std::llround(start * rate), v.seed + std::uint32_t(k) * 7919u,
                 rate, false, buffer);
    }
  }
  return Finish(buffer, name, rate, peak);
}

// Beats of a note token's length: "1", "0.5" or "1/2".
double ParseBeats(const std::string& text, Reader& track, const std::string& token) {
  double beats = -1;
  try {
    std::size_t slash = text.find('/');
    std::size_t used = 0;
    if (slash == std::string::npos) {
      beats = std::stod(text, &used);
      // stod stops quietly at the first character it cannot use, so the count of characters used
      // is what catches text such as "1x".
      if (used != text.size()) beats = -1;
    } else {
      double top = std::stod(text.substr(0, slash), &used);
      if (used != slash) throw std::invalid_argument("");
      std::string bottomText = text.substr(slash + 1);
      double bottom = std::stod(bottomText, &used);
      if (used != bottomText.size() || bottom <= 0) throw std::invalid_argument("");
      beats = top / bottom;
    }
  } catch (const std::exception&) {
    beats = -1;
  }
  // Written as a negated test so that NaN, which stod accepts as text, fails it too.
  if (!(beats > 0 && beats <= 64)) track.Fail("bad length in note \"" + token + "\" (beats, like 1, 0.5 or 1/3)", "notes");
  return beats;
}

ClipRef SynthesizeTune(Reader& r, const std::string& name, int rate, double peak) {
  double tempo = r.Number("tempo", 30, 300, 0, true);
  double secondsPerBeat = 60.0 / tempo;
  // Notes keep pointers to these voices. A std::map never moves its elements, and nothing is added
  // once the tracks are being read.
  std::map<std::string, Voice> instruments;
  {
    const DataNode& list = r.Get("instruments");
    if (!list.IsObject() || list.members.empty()) r.Fail("expected named instruments", "instruments");
    std::uint32_t index = 0;
    for (const auto& [instrument, value] : list.members) {
      Reader ir(value, r.Path("instruments." + instrument));
      Voice v;
      v.seed = 0x85ebca6bu * ++index;
      ParseTimbre(ir, v, true);
      v.frequency = ir.Frequency("frequency", 0);  // the pitch of "x" notes (drums)
      v.gate = ir.Number("gate", 0.05, 1, v.gate);
      ir.Finish();
      instruments[instrument] = v;
    }
  }
  struct Note {
    const Voice* voice;
    double hz, startBeat, beats, gain;
  };
  std::vector<Note> notes;
  double tuneBeats = 0;
  const DataNode& tracks = r.Get("tracks");
  if (!tracks.IsArray() || tracks.items.empty()) r.Fail("expected a list of tracks", "tracks");
  for (std::size_t t = 0; t < tracks.items.size(); ++t) {
    Reader tr(tracks.items[t], r.Path("tracks[" + std::to_string(t) + "]"));
    std::string instrumentName = tr.String("instrument", "", true);
    auto found = instruments.find(instrumentName);
    if (found == instruments.end()) tr.Fail("no instrument \"" + instrumentName + "\"", "instrument");
    const Voice& voice = found->second;
    double gain = tr.Number("gain", 0, 4, 1);
    int repeat = int(tr.Number("repeat", 1, 64, 1));
    std::string text = tr.String("notes", "", true);
    tr.Finish();
    std::istringstream words(text);
    std::string token;
    std::vector<Note> pattern;
    double beat = 0;
    while (words >> token) {
      // A token is PITCHES:BEATS, where "+" joins a chord and "-" is a rest. "C4+E4+G4:1/2" adds
      // three notes on the same beat and then moves on by half a beat.
      std::size_t colon = token.rfind(':');
      if (colon == std::string::npos) tr.Fail("note \"" + token + "\" has no length (write NOTE:BEATS)", "notes");
      double beats = ParseBeats(token.substr(colon + 1), tr, token);
      std::string pitches = token.substr(0, colon);
      if (pitches != "-") {
        std::istringstream chord(pitches);
        std::string pitch;
        while (std::getline(chord, pitch, '+')) {
          // An "x" note takes the instrument's own frequency. That may be 0 for a noise instrument
          // only, where it means a new random value for each sample.
          double hz = pitch == "x" ? voice.frequency : NoteFrequency(pitch);
          if (pitch == "x" && hz <= 0 && voice.wave != Wave::Noise) {
            tr.Fail("\"x\" needs the instrument's \"frequency\"", "notes");
          }
          if (pitch != "x" && hz <= 0) tr.Fail("\"" + pitch + "\" in \"" + token + "\" is not a note name (like C4, F#5, - or x)", "notes");
          pattern.push_back(Note{&voice, hz, beat, beats, gain});
        }
      }
      beat += beats;
    }
    // Each token adds more than 0 beats, so 0 here means there were none. A track of rests alone
    // passes.
    if (beat == 0) tr.Fail("the track has no notes", "notes");
    for (int k = 0; k < repeat; ++k) {
      for (Note note : pattern) {
        // Repeats are laid end to end: a 4-beat pattern played three times starts at beats 0, 4
        // and 8.
        note.startBeat += k * beat;
        notes.push_back(note);
      }
    }
    tuneBeats = std::max(tuneBeats, beat * repeat);
  }
  // Defaults to the longest track; shorter tracks are not repeated to fill it. If "beats" is
  // smaller than that, notes past the end wrap round to the start and sound over what is there.
  double beats = r.Number("beats", 1, 1024, tuneBeats);
  double length = beats * secondsPerBeat;
  if (length > kMaxTuneSeconds) r.Fail("the tune is longer than 180 s", "tempo");
  r.Finish();
  Buffer buffer;
  buffer.left.assign(std::size_t(std::llround(length * rate)), 0.0f);
  buffer.right = buffer.left;
  std::uint32_t serial = 0;
  for (const Note& note : notes) {
    const Voice& v = *note.voice;
    if (v.pan != 0) buffer.stereo = true;
    // The release is added after the held part, so the envelope starts to fade just when the gate
    // closes. One beat at tempo 120 with gate 0.85 and release 0.05 is held for 0.425 s and lasts
    // 0.475 s. The tail may overlap the next note.
    double toneLength = note.beats * secondsPerBeat * v.gate + v.release;
    RenderTone(v, note.hz, toneLength, v.gain * note.gain, std::llround(note.startBeat * secondsPerBeat * rate),
               v.seed + 104729u * ++serial, rate, true, buffer);
  }
  return Finish(buffer, name, rate, peak);
}

std::string Stem(std::string_view fileName) {
  std::string name(fileName);
  std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  // Only the last extension goes, so "sfx/door.old.json" becomes "door.old"; a name that begins
  // with its only dot is kept whole.
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

}  // namespace

// Parses the text, reads the settings common to both kinds, then lets SynthesizeSound or
// SynthesizeTune read the rest, render the tones into a Buffer and pack it with Finish. A refused
// recipe gives nullptr and an `error` with file and line. The parsed tree lives here because the
// Readers refer to it during the whole run.
ClipRef SynthesizeRecipeText(std::string_view json, std::string_view fileName, std::string& error) {
  std::string file(fileName);
  DataNode root;
  DataFault fault;
  if (!ParseDataText(json, root, fault)) {
    error = DataError(file, fault.line, fault.message);
    return nullptr;
  }
  try {
    // These fields are read through the same Reader that is passed on, so its final Finish call
    // counts them as known.
    Reader r(root, "");
    std::string name = r.String("name", Stem(fileName));
    int rate = int(r.Number("sampleRate", 8000, 48000, 22050));
    double peak = r.Number("peak", 0.05, 1, 0.8);
    std::string type = r.String("type", "sound");
    if (type == "sound") return SynthesizeSound(r, name, rate, peak);
    if (type == "tune") return SynthesizeTune(r, name, rate, peak);
    r.Fail("unknown type \"" + type + "\" (expected sound or tune)", "type");
  } catch (const RecipeError& refused) {
    error = DataError(file, refused.line, (refused.where.empty() ? "" : refused.where + ": ") + refused.what);
    return nullptr;
  }
}

ClipRef SynthesizeRecipeFile(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) {
    error = path + ": cannot read the recipe file";
    return nullptr;
  }
  return SynthesizeRecipeText(text, path, error);
}

}  // namespace shackle
