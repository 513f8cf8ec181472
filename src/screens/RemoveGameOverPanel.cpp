#include "screens/RemoveGameOverPanel.h"

#include <cstdio>

#include "data/RemoveGamePrincess.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"
#include "screens/ScreenActions.h"
#include "vocabulary/Messages.h"

namespace tr {

void RemoveGameOverPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RemoveGameOverPanelData>(data);
  if (!data_) data_ = std::make_shared<RemoveGameOverPanelData>();
  Princess_Cry = Bind<Image>("Princess_Cry");
  ReturnMain_Button = Bind<Button>("ReturnMain_Button");
  Restart_Button = Bind<Button>("Restart_Button");
  ChangeNum = Bind<Text>("ChangeNum");
  Hp_Text = Bind<Text>("Hp_Text");
  if (ReturnMain_Button) ReturnMain_Button->AddListener([this] { OnReturnMainClick(); });
  if (Restart_Button) Restart_Button->AddListener([this] { OnRestartClick(); });
}

void RemoveGameOverPanel::OnOpen(std::shared_ptr<PanelData>) {
  if (Hp_Text) Hp_Text->text = HpText(data_->BossHp);
  GameData* data = GameManager::Data();
  if (ChangeNum) ChangeNum->text = ChangeNumText(data ? data->CurrentChallengeNum() : 0);
  ShowPrincess();
}

std::string RemoveGameOverPanel::HpText(float bossHp) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(bossHp));
  std::string digits = buf;
  // A loss that rounds to nothing (or a negative zero) reads "-0.00", not "--0.00".
  if (digits == "-0.00") digits = "0.00";
  return "-" + digits;
}

std::string RemoveGameOverPanel::ChangeNumText(int32_t count) { return "Current Challenges:" + std::to_string(count); }

void RemoveGameOverPanel::ShowPrincess() { ShowCaptivePrincess(Princess_Cry, loader_); }

void RemoveGameOverPanel::OnReturnMainClick() { ReturnToMainScreen(); }

void RemoveGameOverPanel::OnRestartClick() {
  // The receiver restarts at level 1 whatever the level says; the game screen beneath deals it.
  Engine::Current().bus().Send(RemoveGameReStartGame{2});
  CloseSelf();
}

}  // namespace tr
