/*
 * Runs the game screen: starts or continues a game, keeps the prop buttons and the boss bar in
 * step with bus messages, and opens the result screens. OnInit binds the nodes, hands them to
 * RemoveGameManager and subscribes; OnOpen then either restores a kept game or sends the message
 * that leads to InitStartGame. A level that starts a game resets the props, while another level
 * leaves them as they stand. GetProp ties the prop code together: GetPropHandle raises it,
 * OnPropClick tests it, and a new game lowers it.
 */
#include "screens/RemoveGamePanel.h"

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "data/GameLevels.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "screens/GameManager.h"
#include "screens/GetPropPanel.h"
#include "screens/HintPanel.h"
#include "screens/RemoveGameOverPanel.h"
#include "screens/RemoveGameSettingPanel.h"
#include "screens/RemoveGameWinPanel.h"
#include "screens/TrayWarning.h"
#include "sound/SoundEffects.h"
#include "vocabulary/Messages.h"

namespace tr {

// Switches the mask's Image component, not its node; a button without a "Mask" child is left as it
// is.
void RemoveGamePanel::SetMask(Button* prop, bool on) {
  if (!prop) return;
  if (Node* mask = prop->node()->Find("Mask"))
    if (auto* img = mask->GetComponent<Image>()) img->enabled = on;
}

void RemoveGamePanel::SetBadge(const PropRule& rule, Button* prop, bool on) {
  if (Node* badge = prop ? prop->node()->Find(rule.badge) : nullptr) badge->SetActive(on);
}

void RemoveGamePanel::OnInit(std::shared_ptr<PanelData> data) {
  // Missing data, or data of another type, becomes a default record, so OnOpen can read data_
  // without a null check.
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

  // The manager gets this screen's nodes here, ahead of OnOpen, because Restore and the deal come
  // after it and should find the new nodes in place.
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

  propButtons_.clear();
  // Each entry and listener keeps the address of its rule, so the table behind PropRules must
  // outlive this panel. A button the layout lacks is stored as null, which SetMask and SetBadge
  // accept.
  for (const PropRule& rule : PropRules()) {
    Button* button = Bind<Button>(rule.button);
    propButtons_.push_back({&rule, button});
    if (button) {
      button->clickHooked = false;  // it sounds its own press
      button->AddListener([this, &rule, button] { OnPropClick(rule, button); });
    }
  }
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

// Serves every level of a game: clears what the last board left, sets up the boss's hit points,
// deals the board named in the level's record, and starts the boss unit last.
void RemoveGamePanel::InitStartGame(int level) {
  if (Boss) Boss->enabled = true;
  if (EffectArea) EffectArea->DestroyChildren();
  const GameLevelData& record = GameLevels::Of(level);
  auto bossRecord = std::make_shared<PieceItem>();
  auto* unit = Boss ? Boss->node()->GetComponent<RemoveGamePet>() : nullptr;
  lastMoment_.Clear();
  // Only a level that starts a game takes the starting hit points and resets the props; on any
  // other level a used prop stays masked and savedBossHpAtStart_ still refers to the game's
  // beginning.
  if (GameLevels::StartsGame(level)) {
    if (auto* data = GameManager::Data()) savedBossHpAtStart_ = data->LocalData.BossHp;
    // A lost game stopped the music under its sting; the next one plays it again.
    if (auto& music = Engine::Current().music(); !music.playing() && music.clip()) music.Play();
    GetProp = false;
    // A free prop is in hand from the start, so its badge shows; the others' once earned.
    for (auto& [rule, button] : propButtons_) {
      SetMask(button, false);
      SetBadge(*rule, button, rule->cost == PropCost::Free);
    }
  }
  // With any other source, the unit's Hp and MaxHp are not written here. Where they are, it
  // happens before the unit's own InitStartGame, the same order as in ResumeGame.
  if (record.BossHp == BossHpSource::Saved)
    if (auto* data = GameManager::Data(); data && unit) {
      unit->Hp = data->LocalData.BossHp;
      unit->MaxHp = data->LocalData.BossMaxHp;
    }
  if (!Deal(record.Deal)) {
    // A table naming a deal the board does not have still gives a playable board.
    Log::Error("level " + std::to_string(level) + ": no deal named '" + record.Deal + "'; the level-1 board is dealt");
    Deal("Level1");
  }
  bossRecord->Level = level;
  bossRecord->PetLevel = record.BossLevel;
  if (Boss) Boss->sprite = loader_.LoadSprite(record.Boss);
  if (unit) {
    unit->PetItem = bossRecord;
    unit->InitStartGame();
  }
}

// The counterpart of InitStartGame for a kept game: it deals nothing, and takes the props and hit
// points from the record instead of resetting them.
void RemoveGamePanel::ResumeGame(const GameInProgress& game) {
  if (Boss) Boss->enabled = true;
  if (EffectArea) EffectArea->DestroyChildren();
  lastMoment_.Clear();
  // The saved boss has not moved since the game began: its hit points are where the game began.
  if (auto* data = GameManager::Data()) savedBossHpAtStart_ = data->LocalData.BossHp;
  GetProp = game.panelGetProp;
  for (auto& [rule, button] : propButtons_) {
    auto it = game.unused.find(std::string(rule->flag));
    // A prop with no entry in the kept record counts as unused, so it comes back unmasked.
    const bool unused = it == game.unused.end() || it->second;
    SetMask(button, !unused);
    // An unused prop that is neither free nor earned is left unmasked but without a badge, so a
    // press can still reach the offer in OnPropClick.
    SetBadge(*rule, button, unused && (rule->cost == PropCost::Free || GetProp));
  }
  const GameLevelData& record = GameLevels::Of(game.level);
  auto* unit = Boss ? Boss->node()->GetComponent<RemoveGamePet>() : nullptr;
  if (unit && record.BossHp == BossHpSource::Saved) {
    // These are the hit points of the battle as kept, which may be lower than the saved ones read
    // above for savedBossHpAtStart_.
    unit->Hp = game.bossHp;
    unit->MaxHp = game.bossMaxHp;
  }
  auto bossRecord = std::make_shared<PieceItem>();
  bossRecord->Level = game.level;
  bossRecord->PetLevel = record.BossLevel;
  if (Boss) Boss->sprite = loader_.LoadSprite(record.Boss);
  if (unit) {
    unit->PetItem = bossRecord;
    unit->InitStartGame();
  }
  // Comes last, when the boss unit already has its record and hit points and has been started.
  RemoveGameManager::Instance()->Restore(game);
}

// Once the flag is up, OnPropClick no longer opens the offer for props that cost a video, and
// their badges show it.
void RemoveGamePanel::GetPropHandle() {
  GetProp = true;
  for (auto& [rule, button] : propButtons_)
    if (rule->cost == PropCost::RewardedVideo) SetBadge(*rule, button, true);
}

void RemoveGamePanel::BossHpChange(float bossHp) {
  if (HP_Slider) HP_Slider->SetValue(bossHp);
  // Only the picture goes, not the node, so the unit on it can still be read for the game-over
  // figures. InitStartGame and ResumeGame switch the picture on again.
  if (bossHp <= 0 && Boss) Boss->enabled = false;
}

void RemoveGamePanel::OnPropClick(const PropRule& rule, Button* button) {
  // A prop used answers with its own sound; any other press clicks as a button does.
  if (rule.cost == PropCost::RewardedVideo && !GetProp) {
    SoundEffects::Play("click");
    Engine::Current().panels().Open<GetPropPanel>(UILevel::Common);
    return;
  }
  // Covers presses that the rule refuses at this moment: nothing is sent, and the mask and badge
  // stay as they were.
  if (!MayUseProp(rule, *RemoveGameManager::Instance(), GetProp)) {
    SoundEffects::Play("click");
    return;
  }
  SoundEffects::Play(rule.sound);
  Engine::Current().bus().Send(RemoveGameUseProp{rule.prop});
  SetMask(button, true);
  SetBadge(rule, button, false);
}

// Static, since the manager holds it as a plain callback; it looks up the open game screen itself.
// Without that screen the game-over data keeps its defaults: an unknown starting figure, no battle
// damage and no delay.
void RemoveGamePanel::OpenOutcomeScreen(bool isWin, float bossDamage) {
  auto& panels = Engine::Current().panels();
  if (isWin) {
    panels.Open<RemoveGameWinPanel>(UILevel::Common);
    return;
  }
  auto data = std::make_shared<RemoveGameOverPanelData>();
  data->BossHp = bossDamage;
  data->Reason = RemoveGameManager::Instance()->lossReason();
  auto* gm = RemoveGameManager::Instance();
  if (auto* screen = panels.Get<RemoveGamePanel>()) {
    data->SavedBossHpAtStart = screen->savedBossHpAtStart_;
    // The unit's figures tell what the battle did: with 100 full, 64 left and a bossDamage of 3.6,
    // BattleDamage is 36. When bossDamage is 0 it is 0 too, whatever the unit has left.
    if (auto* unit = screen->Boss ? screen->Boss->node()->GetComponent<RemoveGamePet>() : nullptr)
      data->BattleDamage = bossDamage > 0 ? unit->MaxHp - unit->Hp : 0;
    // Called before the sweep: the tiles are still there to copy.
    if (data->Reason == LossReason::TrayFull && gm->battleWithoutPets()) {
      // The frozen copy covers the one-second wait given to the game-over screen, and lastMoment_
      // is cleared when the next game is set up.
      screen->lastMoment_.Freeze(screen->node());
      data->EntranceDelay = kTrayFullPause;
    }
  }
  panels.Open<RemoveGameOverPanel>(UILevel::Common, data);
}

void RemoveGamePanel::OnSettingClick() {
  auto data = std::make_shared<RemoveGameSettingPanelData>();
  // Tells the dialog that a game lies beneath, so it offers the restart button and holds the game.
  data->IsMainPanel = false;
  Engine::Current().panels().Open<RemoveGameSettingPanel>(UILevel::Common, data);
}

}  // namespace tr
