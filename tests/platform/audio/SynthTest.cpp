// Clip synthesis from recipe text: what each parameter does to the sound, tunes, and the refusal of
// recipes with errors with a message naming the file and the field.
#include <gtest/gtest.h>

#include <string>

#include "AudioTestUtil.h"

namespace shackle {
namespace {

// Synthesizes clips from recipe text held in the tests and measures the samples, mostly by
// zero-crossing rate for pitch and by peak over a frame range for loudness. Make expects success
// and hands back the clip, while the last test calls the synthesizer directly to check refusals.
// Most recipes fix the rate at 16000 Hz, so a time in seconds times 16000 gives the frame bounds
// used in the checks. Make records a failure without ending the test, so its result can be empty.
ClipRef Make(const std::string& json) {
  std::string error;
  ClipRef clip = SynthesizeRecipeText(json, "test.json", error);
  EXPECT_TRUE(clip) << error;
  EXPECT_TRUE(error.empty());
  return clip;
}

// The fields go in without their outer braces. The fixed rate matters: the frame ranges in the
// callers assume it.
std::string OneVoice(const std::string& fields) {
  return R"({"sampleRate": 16000, "voices": [{)" + fields + "}]}";
}

TEST(SynthTest, EachWaveformSoundsAtItsFrequency) {
  for (std::string wave : {"sine", "square", "saw", "triangle"}) {
    // These are pasted in as raw JSON, so the inner quotes make "A5" a string, read as a note
    // name, while the others stay numbers.
    for (std::string frequency : {"220", "440", "\"A5\""}) {
      SCOPED_TRACE(wave + " " + frequency);
      ClipRef clip = Make(OneVoice(R"("wave": ")" + wave + R"(", "frequency": )" + frequency +
                                   R"(, "duration": 1)"));
      // Must stop here on an empty clip, as the next lines dereference it.
      ASSERT_TRUE(clip);
      EXPECT_EQ(clip->sampleRate, 16000);
      EXPECT_EQ(clip->channels, 1);
      EXPECT_NEAR(clip->Length(), 1.0, 1e-3);
      // A5 is one octave above A4 at 440 Hz, hence 880; std::stod would throw on the quoted text.
      double hz = frequency == "\"A5\"" ? 880 : std::stod(frequency);
      EXPECT_NEAR(test::ZeroCrossingHz(clip->samples, 1, 16000, 1600, 14400), hz, 3.0);
      EXPECT_NEAR(test::Peak(clip->samples), 0.8f, 1e-4);  // normalised to the default peak
    }
  }
}

TEST(SynthTest, NoiseIsBroadbandAndItsHoldRateLowersIt) {
  ClipRef white = Make(OneVoice(R"("wave": "noise", "duration": 1)"));
  ClipRef rumble = Make(OneVoice(R"("wave": "noise", "frequency": 200, "duration": 1)"));
  double whiteHz = test::ZeroCrossingHz(white->samples, 1, 16000, 0, 16000);
  double rumbleHz = test::ZeroCrossingHz(rumble->samples, 1, 16000, 0, 16000);
  // Independent samples change sign about half the time: some 8000 crossings a second, two to a
  // cycle, or about 4000 Hz.
  EXPECT_GT(whiteHz, 3000);
  // With 200 held values a second there are at most 200 sign changes, which is 100 Hz.
  EXPECT_LT(rumbleHz, 150);
  // Same recipe, same sound: synthesis is repeatable.
  EXPECT_EQ(Make(OneVoice(R"("wave": "noise", "duration": 1)"))->samples, white->samples);
}

TEST(SynthTest, SlideAndVibratoMoveThePitch) {
  ClipRef up = Make(OneVoice(R"("wave": "sine", "frequency": 200, "duration": 1,
                                "slide": {"to": 800})"));
  // The window's middle is 0.05 s in. A slide even in semitones is then at 200 * 4^0.05, about 214
  // Hz, and one even in hertz at 230; both fit, so this checks the start of the slide and not its
  // curve.
  EXPECT_NEAR(test::ZeroCrossingHz(up->samples, 1, 16000, 0, 1600), 215, 25);
  EXPECT_NEAR(test::ZeroCrossingHz(up->samples, 1, 16000, 14400, 16000), 760, 40);
  ClipRef down = Make(OneVoice(R"("wave": "sine", "frequency": 800, "duration": 1,
                                  "slide": {"semitones": -24, "time": 0.5, "curve": "linear"})"));
  // 24 semitones are two octaves, so 800 Hz falls to 200. The slide ends at frame 8000 and the
  // window opens at 9600, so the pitch must also hold once the slide is over.
  EXPECT_NEAR(test::ZeroCrossingHz(down->samples, 1, 16000, 9600, 16000), 200, 5);
  // A wide vibrato spreads the pitch over the half-cycles: the fastest and slowest 0.05 s differ.
  ClipRef wobble = Make(OneVoice(R"("wave": "sine", "frequency": 400, "duration": 1,
                                    "vibrato": {"rate": 2, "depth": 7})"));
  // At 2 Hz the vibrato's period is 8000 frames, so it peaks at frame 2000 and bottoms out at
  // 6000, the centres of these two windows. Seven semitones around 400 Hz reach about 599 and 267
  // Hz; the limits leave room for averaging over each window.
  double high = test::ZeroCrossingHz(wobble->samples, 1, 16000, 1600, 2400);   // near +7 semitones
  double low = test::ZeroCrossingHz(wobble->samples, 1, 16000, 5600, 6400);    // near -7 semitones
  EXPECT_GT(high, 520);
  EXPECT_LT(low, 310);
}

TEST(SynthTest, EnvelopeRepeatsLayersAndPanShapeTheClip) {
  // Attack: silent-ish at the start, full in the middle; release brings it to nothing at the end.
  ClipRef swell = Make(OneVoice(R"("wave": "sine", "frequency": 500, "duration": 1,
                                   "envelope": {"attack": 0.5, "release": 0.2})"));
  // The attack lasts 8000 frames. An even rise is at a tenth by frame 800, which is 0.08 at the
  // default peak of 0.8.
  EXPECT_LT(test::Peak(swell->samples, 0, 800), 0.1f);
  EXPECT_GT(test::Peak(swell->samples, 8000, 12000), 0.7f);
  EXPECT_LT(test::Peak(swell->samples, 15900, 16000), 0.01f);
  // Three repeats 0.3 s apart, each 0.1 s long: three bursts with silence between.
  ClipRef beeps = Make(OneVoice(R"("wave": "square", "frequency": 1000, "duration": 0.1,
                                   "repeat": {"count": 3, "interval": 0.3})"));
  // The last repeat starts at 2 * 0.3 = 0.6 s and lasts 0.1 s; no interval is added after it.
  EXPECT_NEAR(beeps->Length(), 0.7, 1e-3);
  for (int k = 0; k < 3; ++k) {
    // 0.3 s is 4800 frames and a burst fills the first 1600. For k = 1 the burst runs from 4800 to
    // 6400; both ranges keep clear of its edges, where the sound is rising or dying away.
    std::size_t at = std::size_t(k * 4800);
    EXPECT_GT(test::Peak(beeps->samples, at + 400, at + 1200), 0.5f) << "burst " << k;
    EXPECT_EQ(test::Peak(beeps->samples, at + 1700, at + 4700), 0.0f) << "gap " << k;
  }
  // Voices start where they say; the length covers the last; a panned voice makes it stereo.
  ClipRef layered = Make(R"({"sampleRate": 16000, "voices": [
      {"wave": "sine", "frequency": 300, "duration": 0.2, "pan": -1},
      {"wave": "sine", "frequency": 600, "start": 0.5, "duration": 0.2, "pan": 1}]})");
  EXPECT_EQ(layered->channels, 2);
  EXPECT_NEAR(layered->Length(), 0.7, 1e-3);
  std::vector<float> left, right;
  // Stereo samples are interleaved, left then right, so frame f sits at 2f and 2f + 1.
  for (std::size_t f = 0; f < layered->Frames(); ++f) {
    left.push_back(layered->samples[2 * f]);
    right.push_back(layered->samples[2 * f + 1]);
  }
  EXPECT_GT(test::Peak(left, 0, 3200), 0.5f);
  // The far side is held to a tiny bound instead of exact zero, which leaves room for rounding in
  // the pan gains.
  EXPECT_LT(test::Peak(right, 0, 3200), 1e-4f);
  // The second voice starts at 0.5 s, frame 8000, and ends at 11200.
  EXPECT_GT(test::Peak(right, 8000, 11200), 0.5f);
  EXPECT_LT(test::Peak(left, 8000, 11200), 1e-4f);
}

TEST(SynthTest, LowpassTakesTheHighsOut) {
  // A 3 kHz tone through an 300 Hz low-pass comes out far quieter relative to a 100 Hz one.
  ClipRef mix = Make(R"({"sampleRate": 16000, "peak": 0.8, "voices": [
      {"wave": "sine", "frequency": 100, "duration": 1},
      {"wave": "sine", "frequency": 3000, "duration": 1}]})");
  // The low-pass belongs to the second voice alone, so the 100 Hz tone keeps its full level.
  ClipRef filtered = Make(R"({"sampleRate": 16000, "peak": 0.8, "voices": [
      {"wave": "sine", "frequency": 100, "duration": 1},
      {"wave": "sine", "frequency": 3000, "duration": 1, "lowpass": 300}]})");
  // Unfiltered, the 3 kHz tone makes many crossings; filtered, the 100 Hz one dominates.
  EXPECT_GT(test::ZeroCrossingHz(mix->samples, 1, 16000, 1600, 16000), 1000);
  // Any leftover 3 kHz ripple strong enough to flip the sign near the slow tone's zeros would
  // raise this count. The first 0.1 s is skipped to let the filter settle.
  EXPECT_NEAR(test::ZeroCrossingHz(filtered->samples, 1, 16000, 1600, 16000), 100, 5);
  ClipRef high = Make(OneVoice(R"("wave": "noise", "duration": 1, "highpass": 4000)"));
  // Plain white noise already averages about 4000 Hz by this measure, so the high-pass has to push
  // it above that.
  EXPECT_GT(test::ZeroCrossingHz(high->samples, 1, 16000, 0, 16000), 4000);
}

TEST(SynthTest, TuneLengthFollowsTempoAndNotesSoundAtTheirPitch) {
  // The lead's lengths add up to 1 + 1 + 1/2 + 0.5 + 1 = 4 beats, written as whole numbers, a
  // fraction and a decimal, with C4+E4 sharing one length. The kick's two repeats cover only 2
  // beats, so the longer track sets the length. Its "x" names no pitch and relies on the
  // instrument's own frequency.
  ClipRef tune = Make(R"({"type": "tune", "tempo": 120, "sampleRate": 16000, "instruments": {
        "lead": {"wave": "triangle", "gate": 1, "envelope": {"release": 0.01}},
        "kick": {"wave": "sine", "frequency": 60, "slide": {"semitones": -12}}},
      "tracks": [
        {"instrument": "lead", "notes": "A4:1 -:1 A5:1/2 E5:0.5 C4+E4:1"},
        {"instrument": "kick", "notes": "x:1", "repeat": 2, "gain": 0.5}]})");
  ASSERT_TRUE(tune);
  EXPECT_NEAR(tune->Length(), 2.0, 1e-3);  // 4 beats at 120 per minute
  // A lone lead: a note, a rest, an octave up.
  ClipRef lead = Make(R"({"type": "tune", "tempo": 120, "sampleRate": 16000, "instruments": {
        "lead": {"wave": "sine", "gate": 1, "envelope": {"release": 0.01}}},
      "tracks": [{"instrument": "lead", "notes": "A4:1 -:1 A5:1"}]})");
  // Three beats of 0.5 s each; the release of the last note adds nothing to the length.
  EXPECT_NEAR(lead->Length(), 1.5, 1e-3);
  EXPECT_NEAR(test::ZeroCrossingHz(lead->samples, 1, 16000, 800, 7200), 440, 5);
  // The rest spans frames 8000 to 16000. Starting at 8400 leaves 0.025 s, enough for the 0.01 s
  // release of the note before.
  EXPECT_LT(test::Peak(lead->samples, 8400, 15600), 0.01f);  // the rest
  EXPECT_NEAR(test::ZeroCrossingHz(lead->samples, 1, 16000, 16800, 23200), 880, 8);
  // A note ringing past the end of the tune comes back in at the start, so the loop has no gap.
  ClipRef wrapped = Make(R"({"type": "tune", "tempo": 60, "sampleRate": 16000, "instruments": {
        "lead": {"wave": "sine", "gate": 1, "envelope": {"release": 0.5}}},
      "tracks": [{"instrument": "lead", "notes": "-:1 A4:1"}]})");
  // Two beats at one second each. The half-second release must not stretch this to 2.5 s, or the
  // loop would drift off the beat.
  EXPECT_NEAR(wrapped->Length(), 2.0, 1e-3);
  // The note ends at frame 32000, the end of the clip, and its release rings for 8000 frames more;
  // those are mixed in from frame 0.
  EXPECT_GT(test::Peak(wrapped->samples, 0, 1600), 0.1f);
  EXPECT_NEAR(test::ZeroCrossingHz(wrapped->samples, 1, 16000, 0, 3200), 440, 10);
  EXPECT_LT(test::Peak(wrapped->samples, 8800, 15900), 1e-4f);  // silent after the tail, before the note
  // "beats" sets the loop length, longer than the notes.
  ClipRef padded = Make(R"({"type": "tune", "tempo": 60, "beats": 8, "instruments": {
        "lead": {"wave": "sine"}}, "tracks": [{"instrument": "lead", "notes": "C4:1"}]})");
  // No sample rate is given here, which does not matter because the length is compared in seconds.
  EXPECT_NEAR(padded->Length(), 8.0, 1e-3);
}

TEST(SynthTest, RecipesWithErrorsAreRefusedNamingFileAndPlace) {
  struct Case {
    const char* json;
    const char* message;  // expected after "bad.json": the line, then what is wrong
  };
  const Case cases[] = {
      {"{\"voices\": [\n  {\"wave\": \"sine\",, }\n]}", ":2:"},
      {"[1, 2]", ":1: expected an object"},
      {R"({"voices": []})", ":1: voices: expected a list of 1 to 32 voices"},
      {R"({"voices": [{"wave": "sqare", "frequency": 1, "duration": 1}]})",
       ":1: voices[0].wave: unknown waveform \"sqare\""},
      {R"({"voices": [{"wave": "sine", "frequency": 440}]})", ":1: voices[0]: missing field \"duration\""},
      {R"({"voices": [{"wave": "sine", "duration": 1}]})", ":1: voices[0]: missing field \"frequency\""},
      {R"({"voices": [{"wave": "sine", "frequncy": 440, "frequency": 440, "duration": 1}]})",
       ":1: voices[0]: unknown field \"frequncy\""},
      {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": -1}]})",
       ":1: voices[0].duration: -1 is out of range"},
      {R"({"voices": [{"wave": "sine", "frequency": "H4", "duration": 1}]})",
       ":1: voices[0].frequency: \"H4\" is not a note name"},
      {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": "long"}]})",
       ":1: voices[0].duration: expected a number"},
      {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "gain": 0}]})",
       ":1: the recipe renders silence"},
      {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1,
           "envelope": {"atack": 0.1}}]})", ":2: voices[0].envelope: unknown field \"atack\""},
      {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "slide": {}}]})",
       ":1: voices[0].slide: give either \"to\""},
      {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 15,
           "repeat": {"count": 3, "interval": 5}}]})", ":1: voices: the voices run past"},
      {R"({"type": "song"})", ":1: type: unknown type \"song\""},
      {R"({"type": "tune", "tempo": 120, "instruments": {"a": {"wave": "sine"}},
           "tracks": [{"instrument": "b", "notes": "C4:1"}]})", ":2: tracks[0].instrument: no instrument \"b\""},
      {R"({"type": "tune", "tempo": 120, "instruments": {"a": {"wave": "sine"}},
           "tracks": [{"instrument": "a", "notes": "C4:1 Q4:1"}]})", ":2: tracks[0].notes: \"Q4\" in \"Q4:1\""},
      {R"({"type": "tune", "tempo": 120, "instruments": {"a": {"wave": "sine"}},
           "tracks": [{"instrument": "a", "notes": "C4"}]})", ":2: tracks[0].notes: note \"C4\" has no length"},
      {R"({"type": "tune", "tempo": 120, "instruments": {"a": {"wave": "sine"}},
           "tracks": [{"instrument": "a", "notes": "C4:0"}]})", ":2: tracks[0].notes: bad length"},
      {R"({"type": "tune", "tempo": 120, "instruments": {"a": {"wave": "sine"}},
           "tracks": [{"instrument": "a", "notes": "x:1"}]})", ":2: tracks[0].notes: \"x\" needs"},
      {R"({"type": "tune", "instruments": {"a": {"wave": "sine"}},
           "tracks": [{"instrument": "a", "notes": "C4:1"}]})", ":1: missing field \"tempo\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(SynthesizeRecipeText(c.json, "bad.json", error));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind(std::string("bad.json") + c.message, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace shackle
