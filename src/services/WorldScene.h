// The world scene a saved "World" names, for every place that sends the player back to their world.
#pragma once

#include <string>

namespace shackle {

class ProgressStore;

inline constexpr int kWorlds = 8;           // scenes "World 1" to "World 8"
inline constexpr int kLayoutsPerWorld = 6;  // levels in each world

// "World " + the saved "World". A saved value outside 1..kWorlds (an old or edited save) names no
// scene: the nearest real world is played instead, with a warning in the log, and the save is left as
// it is, so nothing the player had is lost.
std::string SavedWorldScene(ProgressStore& saved);

}  // namespace shackle
