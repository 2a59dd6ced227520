// Files the game keeps in its data folder to skip work it did on an earlier run (synthesized clips,
// drawn sprites): named by a hash of everything that decides their contents, and written whole or not
// at all, so a run stopped half-way never leaves a half file under the real name.
#pragma once

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace shackle {

// "STEM-HHHHHHHHHHHHHHHH" + extension, the hash taken over `keys` in order: any change to any key
// (a version number, a recipe's text, a font) gives another name, and the stale file is never read.
std::string CacheFileName(std::string_view stem, std::initializer_list<std::string_view> keys,
                          std::string_view extension);

// Writes `file` through `write` into a scratch name beside it, then renames it into place; the
// folder is made when missing. False, with nothing left behind, when the stream fails.
bool WriteFileWhole(const std::string& file, const std::function<void(std::ostream&)>& write);

// The running program's build id (the linker's note, in hex), which changes with any change to its
// code: a key for what this program worked out from data. Empty when the program carries none.
const std::string& ProgramBuildId();

}  // namespace shackle
