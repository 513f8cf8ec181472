#include "screens/HintPanel.h"

#include "data/DesktopSettings.h"
#include "platform/Engine.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "screens/GameManager.h"

namespace tr {

void HintPanel::OnInit(std::shared_ptr<PanelData>) {
  for (const char* name : {"OK_Button", "BlackBG_Button"})
    if (auto* b = Bind<Button>(name)) b->AddListener([this] { CloseSelf(); });
}

bool HintPanel::ShowOnce() {
  // Called as every game opens: the settings are read once a run (a file read is a cost in the
  // frame of the tap on Play). A save of the setting that failed leaves it unknown, so the next
  // game reads it again and shows the hint again, as the file says.
  GameManager* manager = GameManager::Instance();
  if (manager && manager->hintShown) return false;
  DesktopSettings settings = DesktopSettings::Load();
  if (!settings.hintShown) {
    settings.hintShown = true;
    if (!settings.Save()) settings.hintShown = false;
    Engine::Current().panels().Open<HintPanel>(UILevel::Common);  // result screens open above it
    // Shown once: no spare of it is kept built any more (SparePlan).
    Engine::Current().resources().KeepSpares("hintpanel", 0);
    if (manager) manager->hintShown = settings.hintShown;
    return true;
  }
  if (manager) manager->hintShown = true;
  return false;
}

}  // namespace tr
