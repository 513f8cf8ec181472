// The game screen: board, hard stacks, slot bar, holding row, battle area, boss with its
// hit-point bar, the three prop buttons and the settings button. Deals the boards of both levels
// through its BoardDeal part (MainArea, HardArea, the picture pools and the deal steps), and shows
// the outcome screens the game core asks for.
#pragma once
#include <memory>

#include "board/BoardDeal.h"
#include "core/GameInProgress.h"
#include "core/PropTable.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "screens/LastMoment.h"

namespace tr {

struct RemoveGamePanelData : PanelData {
  int32_t Level = 1;
  // A kept game to continue instead of dealing a new one.
  std::shared_ptr<const GameInProgress> Resume;
};

class RemoveGamePanel : public Panel<RemoveGamePanel>, public BoardDeal {
 public:
  static constexpr std::string_view Name = "RemoveGamePanel";

  bool GetProp = false;
  Node* BattleArea = nullptr;
  Node* PropRemoveArea = nullptr;
  Node* RemoveArea = nullptr;
  Node* PropArea = nullptr;
  Button* RemoveProp = nullptr;
  Image* RemovePropNum = nullptr;
  Button* RevocationProp = nullptr;
  Button* ShuffleProp = nullptr;
  Image* ShufflePropNum = nullptr;
  Image* Boss = nullptr;
  Slider* HP_Slider = nullptr;
  Node* EffectArea = nullptr;
  Button* Setting_Button = nullptr;

  void OnInit(std::shared_ptr<PanelData> data) override;
  void OnOpen(std::shared_ptr<PanelData> data) override;

  void InitStartGame(int level);
  // Continues a kept game: the prop display and the boss as they stood, then the field itself.
  void ResumeGame(const GameInProgress& game);
  void GetPropHandle();
  void BossHpChange(float bossHp);
  const LastMoment& lastMoment() const { return lastMoment_; }

  // A full tray before any pet: the moment the last tile lands and "Tray full!" is read, before
  // the game-over screen comes in (the rules have it open, and the outcome kept, at once).
  static constexpr float kTrayFullPause = 1.0f;

 private:
  // One handler for every prop button: a prop that costs a video and is not earned yet opens the
  // prop reward screen; one that may be used (its row's rule) is sent, masked and loses its badge.
  void OnPropClick(const PropRule& rule, Button* button);
  void OnSettingClick();
  static void OpenOutcomeScreen(bool isWin, float bossDamage);
  static void SetMask(Button* prop, bool on);
  static void SetBadge(const PropRule& rule, Button* prop, bool on);

  struct PropButton {
    const PropRule* rule;
    Button* button;
  };
  std::vector<PropButton> propButtons_;

  std::shared_ptr<RemoveGamePanelData> data_;
  ResLoader loader_;
  // The boss's saved hit points when this game began, where the game-over card's bar starts.
  float savedBossHpAtStart_ = 0;
  // The swept board of a full tray, in sight until the game-over screen has come in.
  LastMoment lastMoment_;
};

}  // namespace tr
