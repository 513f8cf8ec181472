#include "ads/RewardedVideoPanel.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Panel.h"
#include "platform/Routine.h"
#include "platform/UI.h"

namespace tr {

void RewardedVideoPanel::OnInit(std::shared_ptr<PanelData> data) {
  data_ = std::dynamic_pointer_cast<RewardedVideoPanelData>(data);
  if (!data_) data_ = std::make_shared<RewardedVideoPanelData>();
  Close_Button = Bind<Button>("Close_Button");
  Title_Text = Bind<Text>("Title_Text");
  Countdown_Text = Bind<Text>("Countdown_Text");
  if (Close_Button) Close_Button->AddListener([this] { Finish(); });
}

void RewardedVideoPanel::OnOpen(std::shared_ptr<PanelData> /*data*/) {
  Engine::Current().HoldAllBut(node());
  StartRoutine(node(), Countdown());
}

// The game's own key handling is held with the game, so the overlay hears the back keys itself.
void RewardedVideoPanel::Update(float) {
  auto& in = Engine::Current().input();
  if (in.GetKeyDown("escape") || in.GetKeyDown("ac back")) Finish();
}

void RewardedVideoPanel::ReleaseGame() {
  if (Engine* engine = Engine::TryCurrent(); engine && engine->holding() && !engine->Held(node()))
    engine->HoldAllBut(nullptr);
}

void RewardedVideoPanel::OnDestroy() { ReleaseGame(); }

void RewardedVideoPanel::OnClose() {
  ReleaseGame();
  if (finished_) return;
  finished_ = true;
  if (auto closed = data_ ? data_->onClosed : nullptr) closed();
}

void RewardedVideoPanel::SetCountdown(const std::string& text) {
  if (Countdown_Text) Countdown_Text->text = text;
}

// Runs on the panel's own node, so it ends when the panel is closed.
Routine RewardedVideoPanel::Countdown() {
  float seconds = std::isfinite(data_->seconds) ? std::max(data_->seconds, 0.f) : 0.f;
  int whole = static_cast<int>(std::ceil(seconds));
  if (whole == 0) {
    // Never inside the show call: the watcher hears of the opening before the reward.
    SetCountdown("Reward in 0");
    co_await NextFrame{};
  }
  for (int left = whole; left >= 1; --left) {
    SetCountdown("Reward in " + std::to_string(left));
    float step = left == whole ? seconds - static_cast<float>(whole - 1) : 1.f;
    co_await WaitSeconds{step};
  }
  if (finished_) co_return;
  earned_ = true;
  SetCountdown("Reward earned!");
  if (auto earnedCb = data_->onEarned) earnedCb();
  if (finished_) co_return;
  float linger = std::isfinite(data_->closeDelay) ? std::max(data_->closeDelay, 0.f) : 0.f;
  co_await WaitSeconds{linger};
  Finish();
}

void RewardedVideoPanel::Finish() {
  if (finished_) return;
  finished_ = true;
  auto closed = data_ ? data_->onClosed : nullptr;
  ReleaseGame();
  CloseSelf();
  // Last: the watcher may start the next load, which can delete the ad this overlay belongs to.
  if (closed) closed();
}

}  // namespace tr
