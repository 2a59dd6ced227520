// Smoothing the frame time and showing it.
#include "level/FPSDisplayTest.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

SHACKLE_COMPONENT(FPSDisplayTest)

std::string FPSDisplayTest::Format(float deltaTime) {
  if (!(deltaTime > 0.0f)) return "0.0 ms (0 fps)";
  double msec = double(deltaTime) * 1000.0;
  // Halves round away from zero, as a person reading "0.5" expects; printf alone rounds to even.
  double tenths = std::round(msec * 10.0) / 10.0;
  double fps = std::round(1.0 / double(deltaTime));
  char text[64];
  std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", tenths, fps);
  return text;
}

void FPSDisplayTest::OnFrame() { deltaTime += (Time().unscaledDeltaTime - deltaTime) * kSmoothing; }

void FPSDisplayTest::OnLateFrame() {
  if (Text* text = Object().GetComponent<Text>()) text->SetText(Format(deltaTime));
}

}  // namespace shackle
