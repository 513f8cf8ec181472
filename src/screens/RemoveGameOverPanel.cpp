#include "screens/RemoveGameOverPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/GameAdHelper.h"
#include "platform/Engine.h"
#include "platform/FadeGroup.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "screens/BossHpText.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"
#include "screens/ScreenActions.h"
#include "sound/SoundEffects.h"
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
  SetTextOf(node(), "BossLost_Text", BattleDamageText(data_->BattleDamage));
  GameData* data = GameManager::Data();
  if (ChangeNum) ChangeNum->text = ChangeNumText(data ? data->CurrentChallengeNum() : 0);
  ShowPrincess();
  ShowFreePlay();
  ShowBossHp();
  // The card takes taps where its buttons stand. Through an entrance delay it is there but
  // unseen, and its buttons swallow taps without acting.
  Node* dialog = node()->Find("Dialog");
  Node* backdrop = node()->Find("Backdrop");
  auto* shade = backdrop ? backdrop->GetComponent<Image>() : nullptr;
  const float wait = std::isfinite(data_->EntranceDelay) ? std::clamp(data_->EntranceDelay, 0.f, 5.f) : 0.f;
  const float fullShade = shade ? shade->color.a : 0;
  const Vec3 fullScale = dialog ? dialog->rect.localScale : Vec3{1, 1, 1};
  FadeGroup* group = nullptr;
  if (dialog) {
    dialog->AddComponent<TapsAtRest>()->rest = dialog->rect;
    if (wait > 0) {
      group = dialog->GetComponent<FadeGroup>();
      if (!group) group = dialog->AddComponent<FadeGroup>();
    }
  }
  auto pose = [dialog, shade, group, fullShade, fullScale](float k) {
    if (shade) shade->color.a = fullShade * k;
    if (dialog) dialog->rect.localScale = fullScale * Lerp(0.85f, 1.f, Evaluate(Ease::OutBack, k));
    if (group) group->SetAlpha(std::min(1.f, 2 * k));
  };
  pose(0);
  for (Button* b : {Restart_Button, ReturnMain_Button})
    if (b) b->interactable = wait <= 0;
  if (wait <= 0) Enter();
  DOCustom(node(), wait + kEnterSeconds, [this, wait, pose](float u) {
    const float t = u * (wait + kEnterSeconds) - wait;  // seconds since the entrance began
    if (t < 0) return;
    Enter();
    pose(std::min(1.f, t / kEnterSeconds));
  })->SetEase(Ease::Linear);
}

void RemoveGameOverPanel::Enter() {
  if (entered_) return;
  entered_ = true;
  for (Button* b : {Restart_Button, ReturnMain_Button})
    if (b) b->interactable = true;
  Engine::Current().music().Stop();
  SoundEffects::Play("lose");
}

void RemoveGameOverPanel::ShowFreePlay() {
  // In free play the circle would stand empty: the four freed princesses fill it instead.
  const bool freePlay = ShowFreePlayGroup(node());
  SetTextOf(node(), "Help_Text", freePlay ? "The princesses cheer you on!" : "She still needs you!");
}

void RemoveGameOverPanel::ShowBossHp() {
  // The record already holds what is left; the bar starts where the save stood when this game
  // began and shrinks to what it holds now, while the figures count down with it. (The rules'
  // figure above may be more than the bar lost: the save never goes below 1.)
  GameData* data = GameManager::Data();
  Node* bar = node()->FindDeep("BossHp_Slider");
  Node* label = node()->FindDeep("BossHpLeft_Text");
  if (!data || !bar) return;
  auto* slider = bar->GetComponent<Slider>();
  Node* trail = bar->Find("Trail");
  auto* text = label ? label->GetComponent<Text>() : nullptr;
  const float maxHp = data->LocalData.BossMaxHp, after = data->LocalData.BossHp;
  const float figure = std::isfinite(data_->BossHp) && data_->BossHp > 0 ? data_->BossHp : 0.f;
  const float start = data_->SavedBossHpAtStart;
  const float before = std::isfinite(start) ? std::max(start, after) : after + figure;
  const float loss = before - after;
  // The save stopped at its floor before taking the whole figure.
  const bool floored = figure > 0 && loss + 0.005f < figure;
  auto show = [=](float hp) {
    if (slider) slider->SetValue(BossHpFraction(hp, maxHp));
    if (text) text->text = BossHpLeftText(hp, maxHp) + (floored && hp <= after ? ", never below 1" : "");
  };
  auto showTrail = [=](float hp) {
    if (trail) trail->rect.anchorMax.x = BossHpFraction(hp, maxHp);
  };
  show(before);
  showTrail(before);
  if (!(loss > 0)) return;
  const float wait = std::isfinite(data_->EntranceDelay) ? std::clamp(data_->EntranceDelay, 0.f, 5.f) : 0.f;
  DOCustom(bar, kShrinkSeconds, [=](float t) { show(t < 1 ? before - loss * t : after); })->SetDelay(wait + kShrinkDelay);
  DOCustom(bar, kTrailSeconds, [=](float t) { showTrail(t < 1 ? before - loss * t : after); })
      ->SetDelay(wait + kShrinkDelay + kShrinkSeconds + 0.2f);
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
  switch (reason) {
    case LossReason::TrayFull: return "The tray filled up!";
    case LossReason::NoPets: return "No pet joined the battle!";
    case LossReason::PetsFell: break;
  }
  return "Your pets fell in battle!";
}

std::string RemoveGameOverPanel::BattleDamageText(float battleDamage) {
  // The rules take a tenth of what the boss is short of its full hit points at the end (from
  // full, not from where this battle began); the figure below is that tenth.
  if (!std::isfinite(battleDamage) || battleDamage < 0.05f) return "The boss is unhurt:";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(battleDamage));
  std::string figure = buf;
  if (figure.size() > 2 && figure.ends_with(".0")) figure.resize(figure.size() - 2);
  return "The boss ended " + figure + " HP below full and heals all but a tenth:";
}

void RemoveGameOverPanel::ShowPrincess() { ShowCaptivePrincess(Princess_Cry, loader_); }

// Both buttons end a game: a natural break, where the browser's network may show an interstitial.
void RemoveGameOverPanel::OnReturnMainClick() {
  ReturnToMainScreen();
  GameAdHelper::ShowInterstitialBetweenGames();
}

void RemoveGameOverPanel::OnRestartClick() {
  // The receiver restarts at level 1 whatever the level says; the game screen beneath deals it.
  Engine::Current().bus().Send(RemoveGameReStartGame{2});
  CloseSelf();
  GameAdHelper::ShowInterstitialBetweenGames();
}

}  // namespace tr
