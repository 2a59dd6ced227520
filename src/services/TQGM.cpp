// The debug panel's level and money fields, applied when it closes.
#include "services/TQGM.h"

#include <charconv>
#include <optional>

#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"
#include "services/TQChannel.h"
#include "services/WorldScene.h"

namespace shackle {
namespace {


// The whole field as a decimal integer; none for an empty or partly numeric field.
std::optional<int> NumberIn(const Ref<InputField>& field) {
  if (!field) return std::nullopt;
  const std::string& text = field->Value;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void TQGM::Close() { Object().SetActive(false); }

void TQGM::OnHidden() {
  // Leaving with the scene or the run is not closing the panel.
  if (Object().IsDestroying()) return;
  ApplyFields();
}

void TQGM::ApplyFields() {
  TQChannel* channel = TQChannel::Instance(GetEngine());
  if (!channel || !channel->isTest) return;
  ProgressStore& saved = Saved(GetEngine());
  std::optional<int> level = NumberIn(lvInput);
  if (!level) return;
  if (*level > 0) {
    int a = *level;
    saved.SetInt("ProgressLevel", a);
    int world = (a + kLayoutsPerWorld - 1) / kLayoutsPerWorld;
    if (world <= kWorlds) {
      saved.SetInt("World", world);
      saved.SetInt("LengthDataPolice", a - 1);
    }
    saved.SetInt("Level", (a - 1) % kLayoutsPerWorld);
  }
  std::optional<int> money = NumberIn(moneyInput);
  if (!money) return;
  if (*money > 0) saved.SetInt("Money", *money);
  GetEngine().LoadScene(SavedWorldScene(saved));
}

SHACKLE_COMPONENT(TQGM)

}  // namespace shackle
