#include "screens/HintPanel.h"

#include "data/DesktopSettings.h"
#include "platform/Engine.h"
#include "platform/Panel.h"
#include "platform/UI.h"

namespace tr {

void HintPanel::OnInit(std::shared_ptr<PanelData>) {
  for (const char* name : {"OK_Button", "BlackBG_Button"})
    if (auto* b = Bind<Button>(name)) b->AddListener([this] { CloseSelf(); });
}

bool HintPanel::ShowOnce() {
  DesktopSettings settings = DesktopSettings::Load();
  if (settings.hintShown) return false;
  settings.hintShown = true;
  settings.Save();
  Engine::Current().panels().Open<HintPanel>(UILevel::Common);  // result screens open above it
  return true;
}

}  // namespace tr
