// Synthesized clips kept in a folder between runs, so that a launch reads samples back instead of
// synthesizing every recipe again. Private to src/platform/audio (ClipLibrary uses it).
#pragma once

#include <string>

#include "platform/audio/Audio.h"

namespace shackle {

// The cache file's name for a recipe file's text: the recipe's file name and a hash of its text and of
// the synthesizer's version, so a changed recipe or synthesizer never reads an old clip.
std::string CachedClipName(const std::string& recipeFile, const std::string& recipeText);

// The clip of the recipe at `recipePath`: read from `folder` when a cache file for its current text is
// there and whole, else synthesized and written there for the next run (a folder that cannot be
// written only costs the next run the synthesis). Null, with `error`, when the recipe cannot be read or
// is refused, exactly as SynthesizeRecipeFile says.
ClipRef SynthesizeCached(const std::string& recipePath, const std::string& recipeFile, const std::string& folder,
                         bool& fromCache, std::string& error);

}  // namespace shackle
