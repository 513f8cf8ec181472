#include "screens/TrayWarning.h"

#include <algorithm>
#include <cmath>

#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "sound/SoundEffects.h"

namespace tr {

namespace {
constexpr size_t kWarnAt = 6;  // of the 7 slots
constexpr Color kCalm{1, 1, 1, 1};
constexpr Color kRed{1, 0.42f, 0.36f, 1};

// One bump of the pulse: at once to full, then fading.
float Bump(float t) { return t < 0 ? 0.f : std::exp(-t / 0.12f); }
}  // namespace

void TrayWarning::Bind(Image* glow, Node* banner) {
  tray_ = node()->GetComponent<Image>();
  glow_ = glow;
  banner_ = banner;
  if (glow_) glow_->node()->SetActive(false);
  if (banner) banner->SetActive(false);
}

void TrayWarning::Update(float dt) {
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  const bool puzzle = gm->RemoveGamePetState == RemoveGamePetState::Common;
  const bool full = gm->trayFilled();
  const bool warning = puzzle && !full && gm->RemoveItemList.size() >= kWarnAt;

  if (full && !full_) {
    fullFor_ = 0;
    ShowBanner();
    SoundEffects::Play("full");
  }
  if (!full && full_) HideBanner();
  full_ = full;

  if (warning && !warning_) beat_ = 0;  // the first beat in the frame the sixth tile is picked
  else if (warning) beat_ += dt;
  if (warning && beat_ >= kBeatSeconds) beat_ -= kBeatSeconds;
  if (warning && beat_ < dt) {
    // Quiet while a dialog lies over the game (settings, a prop offer): the puzzle waits there.
    if (Engine::Current().panels().OpenPanels().size() <= 1) SoundEffects::Play("heartbeat");
  }
  warning_ = warning;

  if (full_ && fullFor_ < kBannerSeconds) {
    fullFor_ += dt;
    // A fast red flash while "Tray full!" shows.
    Show(0.5f + 0.5f * std::cos(fullFor_ * 18.f), true);
  } else if (full_) {
    Show(0, true);  // stays red while the battle decides
  } else if (warning_) {
    Show(std::max(Bump(beat_), 0.8f * Bump(beat_ - kDubSeconds)), false);
  } else {
    Show(0, false);
  }
}

void TrayWarning::Show(float pulse, bool alarm) {
  const bool on = warning_ || alarm;
  // At 6 of 7 the tray stays a little red between the beats; it never looks calm there.
  const float red = on ? std::clamp(0.3f + 0.7f * pulse, 0.f, 1.f) : 0.f;
  if (tray_) tray_->color = Lerp(kCalm, kRed, red);
  if (glow_) {
    // A red rim around the tray that swells with each beat; not drawn at all while calm.
    glow_->node()->SetActive(on);
    glow_->color.a = 0.65f + 0.35f * pulse;
    glow_->node()->rect.localScale = {1 + 0.05f * pulse, 1 + 0.18f * pulse, 1};
  }
}

void TrayWarning::ShowBanner() {
  Node* b = banner_.get();
  if (!b) return;
  Engine::Current().tweens().KillAll(b);
  b->SetActive(true);
  b->rect.localScale = {0.3f, 0.3f, 1};
  DOScale(b, 1.f, 0.3f)->SetEase(Ease::OutBack);
  NodeRef ref(b);
  DOScale(b, 0.f, 0.25f)->SetEase(Ease::InQuad)->SetDelay(kBannerSeconds)->OnComplete([ref] {
    if (Node* n = ref.get()) n->SetActive(false);
  });
}

void TrayWarning::HideBanner() {
  Node* b = banner_.get();
  if (!b) return;
  Engine::Current().tweens().KillAll(b);
  b->SetActive(false);
}

}  // namespace tr
