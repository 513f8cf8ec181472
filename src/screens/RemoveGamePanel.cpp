#include "screens/RemoveGamePanel.h"

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "screens/GameManager.h"
#include "screens/GetPropPanel.h"
#include "screens/HintPanel.h"
#include "screens/RemoveGameOverPanel.h"
#include "screens/RemoveGameSettingPanel.h"
#include "screens/RemoveGameWinPanel.h"
#include "screens/TrayWarning.h"
#include "vocabulary/Messages.h"

namespace tr {

void RemoveGamePanel::SetMask(Button* prop, bool on) {
  if (!prop) return;
  if (Node* mask = prop->node()->Find("Mask"))
    if (auto* img = mask->GetComponent<Image>()) img->enabled = on;
}

void RemoveGamePanel::SetUndoBadge(bool on) {
  // The undo prop needs no video, so its badge shows from the start, like the others once earned.
  if (Node* badge = RevocationProp ? RevocationProp->node()->Find("RevocationPropNum") : nullptr) badge->SetActive(on);
}

void RemoveGamePanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RemoveGamePanelData>(data);
  if (!data_) data_ = std::make_shared<RemoveGamePanelData>();
  BattleArea = BindNode("BattleArea");
  MainArea = BindNode("MainArea");
  HardArea = BindNode("HardArea");
  PropRemoveArea = BindNode("PropRemoveArea");
  RemoveArea = BindNode("RemoveArea");
  PropArea = BindNode("PropArea");
  RemoveProp = Bind<Button>("RemoveProp");
  RemovePropNum = Bind<Image>("RemovePropNum");
  RevocationProp = Bind<Button>("RevocationProp");
  ShuffleProp = Bind<Button>("ShuffleProp");
  ShufflePropNum = Bind<Image>("ShufflePropNum");
  Boss = Bind<Image>("Boss");
  HP_Slider = Bind<Slider>("HP_Slider");
  EffectArea = BindNode("EffectArea");
  Setting_Button = Bind<Button>("Setting_Button");

  auto* gm = RemoveGameManager::Instance();
  gm->RemoveArea = RemoveArea;
  gm->PropRemoveArea = PropRemoveArea;
  gm->BattleArea = BattleArea;
  gm->MainArea = MainArea;
  gm->HardArea = HardArea;
  gm->Boss = Boss ? Boss->node() : nullptr;
  gm->EffectArea = EffectArea;
  gm->ShowOutcome = &RemoveGamePanel::OpenOutcomeScreen;
  if (Node* tray = BindNode("Tray")) {
    Node* glow = BindNode("TrayGlow");
    tray->AddComponent<TrayWarning>()->Bind(glow ? glow->GetComponent<Image>() : nullptr, BindNode("TrayFull"));
  }
  GetProp = false;

  auto& bus = Engine::Current().bus();
  bus.Subscribe<RemoveGameStartGame>(node(), [this](const RemoveGameStartGame& m) { InitStartGame(m.Level); });
  bus.Subscribe<RemoveGameGetProp>(node(), [this](const RemoveGameGetProp&) { GetPropHandle(); });
  bus.Subscribe<tr::BossHpChange>(node(), [this](const tr::BossHpChange& m) { BossHpChange(m.Hp); });

  if (RemoveProp) RemoveProp->AddListener([this] { OnRemovePropClick(); });
  if (RevocationProp) RevocationProp->AddListener([this] { OnRevocationPropClick(); });
  if (ShuffleProp) ShuffleProp->AddListener([this] { OnShufflePropClick(); });
  if (Setting_Button) Setting_Button->AddListener([this] { OnSettingClick(); });
}

void RemoveGamePanel::OnOpen(std::shared_ptr<PanelData>) {
  if (data_->Resume)
    ResumeGame(*data_->Resume);
  else
    Engine::Current().bus().Send(RemoveGameStartGame{1});
  auto& music = Engine::Current().music();
  music.SetClip(loader_.LoadAudio("resources://AudioClip/Quenfirth"));
  music.Play();
  HintPanel::ShowOnce();
}

void RemoveGamePanel::InitStartGame(int level) {
  if (Boss) Boss->enabled = true;
  if (EffectArea) EffectArea->DestroyChildren();
  if (level == 1) {
    GetProp = false;
    if (RemovePropNum) RemovePropNum->node()->SetActive(false);
    if (ShufflePropNum) ShufflePropNum->node()->SetActive(false);
    for (Button* b : {RemoveProp, RevocationProp, ShuffleProp}) SetMask(b, false);
    SetUndoBadge(true);
    InitPicePos();
    InitPiectImage();
  } else {
    if (auto* data = GameManager::Data(); data && Boss)
      if (auto* unit = Boss->node()->GetComponent<RemoveGamePet>()) {
        unit->Hp = data->LocalData.BossHp;
        unit->MaxHp = data->LocalData.BossMaxHp;
      }
    InitLevel2Piece();
    InitLevel_2_HardPiece();
    InitLevel_2_PieceImage();
    InitLevel_2_HardPieceImage();
  }
  SetUpBoss(level);
}

void RemoveGamePanel::SetUpBoss(int level) {
  auto bossRecord = std::make_shared<PieceItem>();
  bossRecord->Level = level == 1 ? 1 : 2;
  bossRecord->PetLevel = level == 1 ? 2 : 4;
  if (Boss) Boss->sprite = loader_.LoadSprite(level == 1 ? "resources://Game/Boss/Boss1" : "resources://Game/Boss/Boss2");
  if (auto* unit = Boss ? Boss->node()->GetComponent<RemoveGamePet>() : nullptr) {
    unit->PetItem = bossRecord;
    unit->InitStartGame();
  }
}

void RemoveGamePanel::ResumeGame(const GameInProgress& game) {
  if (Boss) Boss->enabled = true;
  if (EffectArea) EffectArea->DestroyChildren();
  GetProp = game.panelGetProp;
  if (RemovePropNum) RemovePropNum->node()->SetActive(GetProp && game.canUseRemoveProp);
  if (ShufflePropNum) ShufflePropNum->node()->SetActive(GetProp && game.canUseShuffleProp);
  SetMask(RemoveProp, !game.canUseRemoveProp);
  SetMask(RevocationProp, !game.canUseRevocationProp);
  SetMask(ShuffleProp, !game.canUseShuffleProp);
  SetUndoBadge(game.canUseRevocationProp);
  if (game.level != 1 && Boss)
    if (auto* unit = Boss->node()->GetComponent<RemoveGamePet>()) {
      unit->Hp = game.bossHp;
      unit->MaxHp = game.bossMaxHp;
    }
  SetUpBoss(game.level);
  RemoveGameManager::Instance()->Restore(game);
}

void RemoveGamePanel::GetPropHandle() {
  GetProp = true;
  if (RemovePropNum) RemovePropNum->node()->SetActive(true);
  if (ShufflePropNum) ShufflePropNum->node()->SetActive(true);
}

void RemoveGamePanel::BossHpChange(float bossHp) {
  if (HP_Slider) HP_Slider->SetValue(bossHp);
  if (bossHp <= 0 && Boss) Boss->enabled = false;
}

void RemoveGamePanel::OnRemovePropClick() {
  auto* gm = RemoveGameManager::Instance();
  if (!GetProp) {
    Engine::Current().panels().Open<GetPropPanel>(UILevel::Common);
    return;
  }
  if (gm->canUseRemoveProp && !gm->RemoveItemList.empty() && gm->RemoveGamePetState == tr::RemoveGamePetState::Common) {
    Engine::Current().bus().Send(RemoveGameUseProp{RemoveGameProp::RemoveProp});
    SetMask(RemoveProp, true);
    if (RemovePropNum) RemovePropNum->node()->SetActive(false);
  }
}

void RemoveGamePanel::OnRevocationPropClick() {
  auto* gm = RemoveGameManager::Instance();
  if (gm->canUseRevocationProp && !gm->RemoveItemList.empty() && gm->RemoveGamePetState == tr::RemoveGamePetState::Common) {
    Engine::Current().bus().Send(RemoveGameUseProp{RemoveGameProp::RevocationProp});
    SetMask(RevocationProp, true);
    SetUndoBadge(false);
  }
}

void RemoveGamePanel::OnShufflePropClick() {
  auto* gm = RemoveGameManager::Instance();
  if (!GetProp) {
    Engine::Current().panels().Open<GetPropPanel>(UILevel::Common);
    return;
  }
  if (gm->canUseShuffleProp && gm->RemoveGamePetState == tr::RemoveGamePetState::Common) {
    Engine::Current().bus().Send(RemoveGameUseProp{RemoveGameProp::ShuffleProp});
    SetMask(ShuffleProp, true);
    if (ShufflePropNum) ShufflePropNum->node()->SetActive(false);
  }
}

void RemoveGamePanel::OpenOutcomeScreen(bool isWin, float bossDamage) {
  auto& panels = Engine::Current().panels();
  if (isWin) {
    panels.Open<RemoveGameWinPanel>(UILevel::Common);
    return;
  }
  auto data = std::make_shared<RemoveGameOverPanelData>();
  data->BossHp = bossDamage;
  data->Reason = RemoveGameManager::Instance()->lossReason();
  panels.Open<RemoveGameOverPanel>(UILevel::Common, data);
}

void RemoveGamePanel::OnSettingClick() {
  auto data = std::make_shared<RemoveGameSettingPanelData>();
  data->IsMainPanel = false;
  Engine::Current().panels().Open<RemoveGameSettingPanel>(UILevel::Common, data);
}

}  // namespace tr
