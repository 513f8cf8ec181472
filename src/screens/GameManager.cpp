#include "screens/GameManager.h"

#include "ads/GameAdHelper.h"
#include "data/GameLevels.h"
#include "data/StaticDataManager.h"
#include "platform/Engine.h"
#include "screens/DesktopControls.h"
#include "screens/RemoveGameMainPanel.h"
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

void GameManager::Start() { Engine::Current().panels().Open<RemoveGameMainPanel>(UILevel::Common); }

}  // namespace tr
