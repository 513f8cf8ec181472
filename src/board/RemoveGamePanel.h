// The game screen: board, hard stacks, slot bar, holding row, battle area, boss with its
// hit-point bar, the three prop buttons and the settings button. Deals the boards of both levels.
#pragma once
#include <memory>
#include <vector>

#include "core/PieceItem.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/UI.h"

namespace tr {

struct RemoveGamePanelData : PanelData {
  int32_t Level = 1;
};

class RemoveGamePanel : public Panel<RemoveGamePanel> {
 public:
  static constexpr std::string_view Name = "RemoveGamePanel";

  bool GetProp = false;
  std::vector<int32_t> typeList;
  std::vector<int32_t> typeList2;
  std::vector<int32_t> typeList3;
  Node* BattleArea = nullptr;
  Node* MainArea = nullptr;
  Node* HardArea = nullptr;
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
  void InitPicePos();
  void InitPiectImage();
  void InitLevel2Piece();
  void InitLevel_2_HardPiece();
  void InitLevel_2_PieceImage();
  void InitLevel_2_HardPieceImage();
  void GetPropHandle();
  void BossHpChange(float bossHp);
  // One piece: its record (appended to the board or stack list) and its node in `area`.
  PieceItemPtr CreatePiece(Node* area, PieceType type, int32_t level, int32_t x, int32_t y, int32_t z);

 private:
  void OnRemovePropClick();
  void OnRevocationPropClick();
  void OnShufflePropClick();
  void OnSettingClick();
  static void SetMask(Button* prop, bool on);

  std::shared_ptr<RemoveGamePanelData> data_;
  ResLoader loader_;
};

}  // namespace tr
