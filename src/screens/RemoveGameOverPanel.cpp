#include "screens/RemoveGameOverPanel.h"

#include <cmath>
#include <cstdio>

#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "screens/BossHpText.h"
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
  Reason_Text = Bind<Text>("Reason_Text");
  if (ReturnMain_Button) ReturnMain_Button->AddListener([this] { OnReturnMainClick(); });
  if (Restart_Button) Restart_Button->AddListener([this] { OnRestartClick(); });
}

void RemoveGameOverPanel::OnOpen(std::shared_ptr<PanelData>) {
  if (Hp_Text) Hp_Text->text = HpText(data_->BossHp);
  if (Reason_Text) Reason_Text->text = ReasonText(data_->Reason);
  GameData* data = GameManager::Data();
  if (ChangeNum) ChangeNum->text = ChangeNumText(data ? data->CurrentChallengeNum() : 0);
  ShowPrincess();
  ShowFreePlay();
  ShowBossHp();
}

void RemoveGameOverPanel::ShowFreePlay() {
  // In free play the circle would stand empty: the four freed princesses fill it instead.
  const bool freePlay = ShowFreePlayGroup(node());
  SetTextOf(node(), "Help_Text", freePlay ? "The princesses cheer you on!" : "She still needs you!");
}

void RemoveGameOverPanel::ShowBossHp() {
  // The record already holds what is left; the bar starts where this game began and shrinks by
  // its loss, while the figures count down to what is left.
  GameData* data = GameManager::Data();
  Node* bar = node()->FindDeep("BossHp_Slider");
  Node* label = node()->FindDeep("BossHpLeft_Text");
  if (!data || !bar) return;
  auto* slider = bar->GetComponent<Slider>();
  Node* trail = bar->Find("Trail");
  auto* text = label ? label->GetComponent<Text>() : nullptr;
  const float maxHp = data->LocalData.BossMaxHp, after = data->LocalData.BossHp;
  const float loss = std::isfinite(data_->BossHp) && data_->BossHp > 0 ? data_->BossHp : 0.f;
  const float before = after + loss;
  auto show = [=](float hp) {
    if (slider) slider->SetValue(BossHpFraction(hp, maxHp));
    if (text) text->text = BossHpLeftText(hp, maxHp);
  };
  auto showTrail = [=](float hp) {
    if (trail) trail->rect.anchorMax.x = BossHpFraction(hp, maxHp);
  };
  show(before);
  showTrail(before);
  if (!(loss > 0)) return;
  DOCustom(bar, kShrinkSeconds, [=](float t) { show(t < 1 ? before - loss * t : after); })->SetDelay(kShrinkDelay);
  DOCustom(bar, kTrailSeconds, [=](float t) { showTrail(t < 1 ? before - loss * t : after); })
      ->SetDelay(kShrinkDelay + kShrinkSeconds + 0.2f);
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

std::string RemoveGameOverPanel::ReasonText(LossReason reason) {
  return reason == LossReason::TrayFull ? "The tray filled up!" : "Your pets fell in battle!";
}

void RemoveGameOverPanel::ShowPrincess() { ShowCaptivePrincess(Princess_Cry, loader_); }

void RemoveGameOverPanel::OnReturnMainClick() { ReturnToMainScreen(); }

void RemoveGameOverPanel::OnRestartClick() {
  // The receiver restarts at level 1 whatever the level says; the game screen beneath deals it.
  Engine::Current().bus().Send(RemoveGameReStartGame{2});
  CloseSelf();
}

}  // namespace tr
