// The designer's level check (shacklerun --check-levels): every world scene booted with each of its six
// layouts shown, as a player reaches it, and the layout read against what a win needs: prisons with
// prisoners whose walls the prisoner can walk to, a way from each prison to the car, officers, the
// patrol and boss points on the navigation mesh, ground under the start and a clear road for the car.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace shackle {

class Engine;

// What the check found in one layout. A fault is one line "FILE:LINE: what is wrong", naming the file
// and line where the object at fault was written (the layout's own file, or the scene's for its points).
struct LayoutReport {
  int world = 0;
  int level = 0;  // the layout's index under "Manage Level", 0 to 5
  int prisons = 0;
  int prisoners = 0;
  int reachable = 0;      // prisoners whose prison the prisoner reaches and who can then reach the car
  int officers = 0;       // placed by the layout
  int bossOfficers = 0;   // placed by the hub at the boss points
  int pointsOnMesh = 0;   // patrol and boss points on the mesh and reachable
  int points = 0;
  bool roadClear = true;
  std::vector<std::string> faults;

  bool Winnable() const { return faults.empty(); }
  // "World 2/Level 3  prisons 3 (prisoners 5, reachable 5)  officers 4 + 1 at boss points  ..."
  std::string Summary() const;
};

// Reads the level hub's scene as it stands (a world scene booted with one layout shown, its mesh built
// on demand) and fills `report`; the engine must have recorded its objects' sources (ObjectSources).
void CheckShownLayout(Engine& engine, int world, int level, LayoutReport& report);

// Boots a fresh engine on `assetsDir` with that world and layout saved, as a later launch does, and
// checks it. False with the reason when the assets cannot be used or the scene does not come up.
bool CheckLayout(const std::string& assetsDir, int world, int level, LayoutReport& report, std::string& error);

// The whole command: every layout of worlds 1 to 8, one line each on `out` (faults below their line),
// then a summary. Returns the exit status: 0 every layout can be won, 1 one cannot, 2 the assets are
// unreadable (the reason on the log).
int RunLevelCheck(const std::string& assetsDir, std::FILE* out);

}  // namespace shackle
