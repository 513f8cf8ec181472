// The stand-in network's rewarded video: a full-screen overlay over everything, with a title, a
// countdown and a close button. When the countdown ends the reward is earned and the overlay
// closes itself a moment later; closing it earlier (the button, Escape, Android back) earns
// nothing. While it is up the game beneath is held still, as a phone pauses a game under a video
// ad: its time, tweens, routines and battle stand and the sound is off (Engine::HoldAllBut).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Panel.h"
#include "platform/Routine.h"

namespace tr {

class Button;
class Text;

struct RewardedVideoPanelData : PanelData {
  float seconds = 5;       // length of the video
  float closeDelay = 0.6f; // how long "Reward earned" stays up
  std::function<void()> onEarned;  // once, when the countdown ends
  std::function<void()> onClosed;  // once, when the overlay goes, however it goes
};

class RewardedVideoPanel : public Panel<RewardedVideoPanel> {
 public:
  static constexpr std::string_view Name = "RewardedVideoPanel";

  Button* Close_Button = nullptr;
  Text* Title_Text = nullptr;
  Text* Countdown_Text = nullptr;

  void OnInit(std::shared_ptr<PanelData> data) override;
  void OnOpen(std::shared_ptr<PanelData> data) override;
  // Closed from outside (the panel manager): the watcher still hears that the video went.
  void OnClose() override;
  void Update(float dt) override;
  void OnDestroy() override;

  bool earned() const { return earned_; }

 private:
  Routine Countdown();
  void SetCountdown(const std::string& text);
  void Finish();
  void ReleaseGame();
  std::shared_ptr<RewardedVideoPanelData> data_;
  bool earned_ = false;
  bool finished_ = false;
};

}  // namespace tr
