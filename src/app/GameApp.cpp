/*
 * Registers component types under string names, then boots an engine in order: components,
 * resources, save notice, start scene.
 */
#include "app/GameApp.h"

#include "battle/BattleComponents.h"
#include "board/Piece.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/SaveNotice.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"
#include "screens/ScreenComponents.h"

namespace tr {

void RegisterGameComponents() {
  RegisterComponent<Piece>("Piece");
  RegisterComponent<LevelItmeData>("LevelItmeData");
  RegisterBattleComponents();
  RegisterScreenComponents();
}

GameManager* BootGame(Engine& engine) {
  RegisterGameComponents();
  // In the browser run this is the second Init, after the one made before its window opens.
  engine.resources().Init();
  AddSaveNotice(engine);
  return GameManager::CreateStartScene();
}

}  // namespace tr
