// The game screen: board, hard stacks, slot bar, holding row, battle area, boss with its
// hit-point bar, the three prop buttons and the settings button. Deals the boards of both levels
// through its BoardDeal part (MainArea, HardArea, the picture pools and the deal steps), and shows
// the outcome screens the game core asks for.
#pragma once
#include <memory>

#include "board/BoardDeal.h"
#include "core/GameInProgress.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/UI.h"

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
  // Continues a kept game: the prop display and the boss as it stood, then the field itself.
  void ResumeGame(const GameInProgress& game);
  void GetPropHandle();
  void BossHpChange(float bossHp);

 private:
  void OnRemovePropClick();
  void OnRevocationPropClick();
  void OnShufflePropClick();
  void OnSettingClick();
  static void OpenOutcomeScreen(bool isWin, float bossDamage);
  static void SetMask(Button* prop, bool on);
  void SetUndoBadge(bool on);
  // The boss of `level`: its picture and record, and its unit readied for the level.
  void SetUpBoss(int level);

  std::shared_ptr<RemoveGamePanelData> data_;
  ResLoader loader_;
};

}  // namespace tr
