#include "screens/RemoveGameWinPanel.h"

#include <string>

#include "core/Messages.h"
#include "data/RemoveGamePrincess.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"

namespace tr {

void RemoveGameWinPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RemoveGameWinPanelData>(data);
  if (!data_) data_ = std::make_shared<RemoveGameWinPanelData>();
  Princess_Cry = Bind<Image>("Princess_Cry");
  ReturnMain_Button = Bind<Button>("ReturnMain_Button");
  Restart_Button = Bind<Button>("Restart_Button");
  if (ReturnMain_Button) ReturnMain_Button->AddListener([this] { OnReturnMainClick(); });
  if (Restart_Button) Restart_Button->AddListener([this] { OnRestartClick(); });
}

void RemoveGameWinPanel::OnOpen(std::shared_ptr<PanelData>) { ShowPrincess(); }

void RemoveGameWinPanel::ShowPrincess() {
  GameData* data = GameManager::Data();
  if (!data || !Princess_Cry) return;
  const auto current = data->LocalData.CurrentPrinvess;
  if (current == RemoveGamePrincess::Null) {
    Princess_Cry->enabled = false;
    return;
  }
  Princess_Cry->sprite = loader_.LoadSprite("resources://Game/Princess_Cry/" + std::to_string(static_cast<int>(current)));
}

void RemoveGameWinPanel::OnReturnMainClick() {
  // The game screen beneath goes too; the main screen is built anew.
  auto& panels = Engine::Current().panels();
  panels.CloseAll();
  panels.Open<RemoveGameMainPanel>(UILevel::Common);
}

void RemoveGameWinPanel::OnRestartClick() {
  // The game screen, still open beneath, deals the new level-1 board.
  Engine::Current().bus().Send(RemoveGameReStartGame{1});
  CloseSelf();
}

}  // namespace tr
