#include "screens/ScreenActions.h"

#include <string>

#include "data/RemoveGamePrincess.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"

namespace tr {

void ShowCaptivePrincess(Image* image, const ResLoader& loader) {
  GameData* data = GameManager::Data();
  if (!data || !image) return;
  const auto current = data->LocalData.CurrentPrinvess;
  if (current == RemoveGamePrincess::Null) {
    image->enabled = false;
    return;
  }
  image->sprite = loader.LoadSprite("resources://Game/Princess_Cry/" + std::to_string(static_cast<int>(current)));
}

void ReturnToMainScreen() {
  auto& panels = Engine::Current().panels();
  panels.CloseAll();
  panels.Open<RemoveGameMainPanel>(UILevel::Common);
}

}  // namespace tr
