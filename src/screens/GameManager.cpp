#include "screens/GameManager.h"

#include "ads/GameAdHelper.h"
#include "core/KeptGame.h"
#include "data/GameLevels.h"
#include "data/StaticDataManager.h"
#include "platform/Engine.h"
#include "screens/DesktopControls.h"
#include "screens/RemoveGameMainPanel.h"
#include "screens/RemoveGamePanel.h"
#include "sound/SoundEffects.h"

namespace tr {

namespace {
NodeRef gNode;
}

GameManager* GameManager::Instance() {
  Node* n = gNode.get();
  return n ? n->GetComponent<GameManager>() : nullptr;
}

GameManager* GameManager::CreateStartScene() {
  if (auto* gm = Instance()) return gm;
  Node* n = Engine::Current().persistent()->CreateChild("GameManager");
  gNode = n;
  auto* gm = n->AddComponent<GameManager>();
  gm->Awake();
  return gm;
}

GameData* GameManager::Data() {
  if (auto* gm = Instance()) return gm->DataManager.GetData<GameData>();
  return tr::DataManager().GetData<GameData>();
}

void GameManager::Awake() {
  music_ = &Engine::Current().music();
  GameAdHelper::Setup(false);
  DataManager = tr::DataManager();
  Engine::Current().resources().Init();
  StaticDataManager::InitData();
  GameLevels::Load();
  node()->AddComponent<SoundEffects>()->Awake();
  node()->AddComponent<DesktopControls>();
}

void GameManager::Start() {
  // A game left in progress (the window closed, the page reloaded or dropped by the phone) goes on
  // at once, as the player left it: the same attempt, not a new one.
  if (GameData* data = Data())
    if (auto kept = KeptGame::Load(data->LocalData)) {
      auto panelData = std::make_shared<RemoveGamePanelData>();
      panelData->Level = kept->level;
      panelData->Resume = std::make_shared<const GameInProgress>(std::move(*kept));
      Engine::Current().panels().Open<RemoveGamePanel>(UILevel::Common, panelData);
      return;
    }
  Engine::Current().panels().Open<RemoveGameMainPanel>(UILevel::Common);
}

}  // namespace tr
