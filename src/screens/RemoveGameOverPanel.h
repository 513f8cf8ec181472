// The game-over screen, opened over the game screen when the last pet falls: how much the boss's
// saved hit points went down, the attempts made for the captive princess, and her picture.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Panel.h"
#include "platform/Resources.h"
#include "vocabulary/GameEnums.h"

namespace tr {

class Button;
class Image;
class Text;

struct RemoveGameOverPanelData : PanelData {
  // What this game took off the boss's saved hit points.
  float BossHp = 0;
  // Why the game was lost; the screen says it in a line of its own.
  LossReason Reason = LossReason::PetsFell;
  // How far below its full hit points the battle left the boss on the game screen (the rules'
  // figure is a tenth of it); 0 when the rules' figure is 0.
  float BattleDamage = 0;
  // The saved hit points when this game began (not a number: unknown), where the bar starts.
  float SavedBossHpAtStart = std::numeric_limits<float>::quiet_NaN();
  // Seconds the screen waits, open but unseen and swallowing taps, before it comes in.
  float EntranceDelay = 0;
};

class RemoveGameOverPanel : public Panel<RemoveGameOverPanel> {
 public:
  static constexpr std::string_view Name = "RemoveGameOverPanel";

  Image* Princess_Cry = nullptr;
  Button* ReturnMain_Button = nullptr;
  Button* Restart_Button = nullptr;
  Text* ChangeNum = nullptr;
  Text* Hp_Text = nullptr;
  Text* Reason_Text = nullptr;  // not a field of the rules: why the game was lost

  void OnInit(std::shared_ptr<PanelData> data) override;
  void OnOpen(std::shared_ptr<PanelData> data) override;

  // "-" and the loss with two decimals: 3.6 -> "-3.60", 0 -> "-0.00".
  static std::string HpText(float bossHp);
  // "Current Challenges:" and the count, no space.
  static std::string ChangeNumText(int32_t count);
  // "The tray filled up!", "Your pets fell in battle!" or "No pet joined the battle!".
  static std::string ReasonText(LossReason reason);
  // The line over the rules' figure, saying what the battle did and what of it stays:
  // "The boss ended 24.5 HP below full and heals all but a tenth:", or "The boss is unhurt:".
  static std::string BattleDamageText(float battleDamage);

  // The boss bar: a moment to read the screen, the shrink, then the pale trail of the loss.
  static constexpr float kShrinkDelay = 0.4f, kShrinkSeconds = 1.0f, kTrailSeconds = 0.5f;
  // The entrance: the shade fades in and the card settles from a little smaller.
  static constexpr float kEnterSeconds = 0.3f;
  // True once the screen has come in (after its entrance delay).
  bool entered() const { return entered_; }

 private:
  void ShowPrincess();
  void ShowFreePlay();
  void ShowBossHp();
  // The sting, the music stopped under it, and the card in sight.
  void Enter();
  void OnReturnMainClick();
  void OnRestartClick();

  ResLoader loader_;
  std::shared_ptr<RemoveGameOverPanelData> data_;
  bool entered_ = false;
};

}  // namespace tr
