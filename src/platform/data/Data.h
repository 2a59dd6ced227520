// The face of src/platform/data.
// Reading templates and scenes from assets/: JSON files of objects with their components and field
// values. Everything in a file is checked before any of it reaches the scene; a bad file is refused
// with `file:line: what is wrong` and nothing is half-loaded.
//
// A file holds {"objects": [OBJECT, ...]} (a template file holds exactly one). An OBJECT is
//   {"name": "Hub", "tag": "MainGame", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "template": "police",                       (optional: start from a copy of that template)
//    "components": [{"type": "MainGame", "enabled": true, FIELD: VALUE, ...}, ...],
//    "children": [OBJECT, ...]}
// Only "name" is required. On a template copy, a component entry of a type the copy already has sets
// fields of that component instead of adding one. A reference to another object is the path of names
// from the file's top level, "Hub/Canvas/PanelWin"; a template is named by its path under
// assets/templates without ".json", "fx/dust".
//
// Level layouts. An OBJECT may also carry "layout": "World 1/Level 1"; the file
// assets/layouts/World 1/Level 1.json is then built into that object's children (after the ones it
// writes itself). A layout file is
//   {"objects": [OBJECT, ...],                   (placements, as in a scene: the ground, prisons...)
//    "cell": 2,                                  (units per grid cell)
//    "origin": [x, z],                           (optional: the centre of cell (0, 0))
//    "grid": ["W..T",                            (rows of characters; the first row is the farthest,
//             "..B."],                            +z, and columns run along +x)
//    "legend": {"W": "props/Wall",               (character -> a template name, or an OBJECT whose
//               "T": {"template": "props/Tower", "rotation": [0, 45, 0]}}}   fields override it)
// Without "origin" the grid is centred on the holder. "." and " " are empty cells. A cell's copy is
// named from its legend entry (its "name", else the template's last part) and its cell, "Wall r0 c0"
// (row, column from 0), and stands at the cell: the legend's or template's own position plus the
// cell's x and z. References inside a layout are paths from the objects that layout places. Errors
// in a layout are reported with the layout file's name and line; like any other fault they refuse
// the whole scene or template.
//
// Limits: an object tree nests at most kMaxObjectDepth levels (children and layouts counted), and any
// data file at most kMaxDataNesting levels of arrays and objects; deeper files are refused.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/DataNode.h"
#include "platform/core/Engine.h"

namespace shackle {

class Engine;
class SceneObject;

// How many objects may stand one inside the other: generous for any designer, shallow enough that
// building the tree never runs out of stack.
inline constexpr int kMaxObjectDepth = 256;

// Where each object built from a scene, layout or template file was written: the file and the line of
// its entry (a layout's grid cell: its grid row). Tools that point a designer at a line (the level
// check) switch it on before loading; off, the builder does no extra work, so play is not slowed.
class ObjectSources : public EngineService {
 public:
  struct Source {
    std::string file;
    int line = 0;
  };
  explicit ObjectSources(Engine&) {}
  void SetRecording(bool on) { recording_ = on; }
  bool Recording() const { return recording_; }
  void Record(const SceneObject& object, const std::string& file, int line);
  // Where the object was written, or else its nearest ancestor (a brick of a wall copied from a
  // template answers with the wall's placement); null when none was built from a file while recording.
  const Source* Find(const SceneObject& object) const;
  void Clear() { sources_.clear(); }

 private:
  bool recording_ = false;
  std::unordered_map<uint64_t, Source> sources_;  // by packed object id, so a freed object's entry never matches
};

// ParseData and ReadDataFile (platform/core/DataNode.h) read the files; what follows builds them.

// Builds the objects of a parsed file as prototypes (outside the scene). On success `roots` holds the
// top-level objects; on failure nothing is left behind and `error` lists the problems, one per line.
bool BuildObjects(Engine& engine, const DataNode& file, const std::string& fileName,
                  std::vector<SceneObject*>& roots, std::string& error);

// Connects an engine to an assets folder: templates load from assets/templates/NAME.json on first
// use, scenes from assets/scenes/NAME.json, and the build order of scenes from assets/scenes/index.json
// ({"scenes": ["Startup", "World 1", ...]}), and layouts from assets/layouts. Returns false with the
// reason when the index is unreadable.
bool UseAssets(Engine& engine, const std::string& assetsDir, std::string& error);

// Where "layout" entries are read from (UseAssets sets assetsDir/layouts).
void UseLayoutFolder(Engine& engine, const std::string& layoutsDir);

// Loads one scene file into the live scene (what the scene builder does for a name).
bool LoadSceneFile(Engine& engine, const std::string& path, std::string& error);

// Reads and builds the scene of that name from the assets in use, layouts and templates included, and
// throws the result away: a fault in it is found before play asks for it. False with the problems.
bool CheckScene(Engine& engine, const std::string& name, std::string& error);
// Checks every scene of the build order (what a start-up does before the first scene).
bool CheckScenes(Engine& engine, std::string& error);
// CheckScenes, remembered in `stampFolder`: a stamp named by a hash of this program's build id and of
// every file under `assetsDir` says that this program found these assets whole, and then nothing is
// built again. Any edited, added or removed file, or another build, checks afresh; a failed check
// leaves no stamp. Without a folder or a build id every call checks.
bool CheckScenesOnce(Engine& engine, const std::string& assetsDir, const std::string& stampFolder,
                     std::string& error);

}  // namespace shackle
