// The face of src/platform/store (it brings ProgressStore.h).
// The saved-progress store as the scene reaches it: one store per engine, set up by the executable
// (a file under the data folder, or --store), in memory when nothing was set (tests, tools).
#pragma once

#include <memory>

#include "platform/core/Engine.h"
#include "platform/store/ProgressStore.h"

namespace shackle {

class SavedProgress : public EngineService {
 public:
  explicit SavedProgress(Engine&) {}
  // Uses this store from now on.
  void Use(std::unique_ptr<ProgressStore> store) { store_ = std::move(store); }
  // The store's log is folded into its file while a scene loads, when no frame is drawn, so writes
  // during play never pay for it.
  void OnSceneLoaded(const std::string&) override {
    if (store_) store_->Save();
  }
  ProgressStore& Store() {
    if (!store_) store_ = ProgressStore::Open(":memory:");
    return *store_;
  }

 private:
  std::unique_ptr<ProgressStore> store_;
};

// The store of the engine a component lives in: Saved(GetEngine()).GetInt("Money").
inline ProgressStore& Saved(Engine& engine) { return engine.Service<SavedProgress>().Store(); }

}  // namespace shackle
