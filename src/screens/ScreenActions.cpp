/*
 * Holds the steps that the main, game and result screens have in common, reading the captive from
 * the saved record on each call. Nodes, images or data that are absent are passed over.
 */
#include "screens/ScreenActions.h"

#include <string>

#include "core/RemoveGameManager.h"
#include "data/RemoveGamePrincess.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"

namespace tr {

// With no saved data this is false, so free play is shown only when the record really holds no
// captive.
bool IsFreePlay() {
  GameData* data = GameManager::Data();
  return data && data->LocalData.CurrentPrinvess == RemoveGamePrincess::Null;
}

bool ShowFreePlayGroup(Node* screen) {
  const bool freePlay = IsFreePlay();
  if (Node* group = screen ? screen->FindDeep("FreePlay_Group") : nullptr) group->SetActive(freePlay);
  return freePlay;
}

void SetTextOf(Node* root, std::string_view name, std::string text) {
  if (Node* n = root ? root->FindDeep(name) : nullptr)
    if (auto* t = n->GetComponent<Text>()) t->text = std::move(text);
}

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
  // The game is left behind for good (it has ended, or the player gave it up).
  if (RemoveGameManager::Exists()) RemoveGameManager::Instance()->DropKeptGame();
  auto& panels = Engine::Current().panels();
  // Closing comes first; the other way round, the new main screen would be closed with the rest.
  panels.CloseAll();
  panels.Open<RemoveGameMainPanel>(UILevel::Common);
}

}  // namespace tr
