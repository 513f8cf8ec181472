#include "screens/BossDefeatShow.h"

#include <algorithm>
#include <cmath>

#include "core/RemoveGameManager.h"
#include "data/GameLevels.h"
#include "platform/ColorFlash.h"
#include "platform/Confetti.h"
#include "platform/Engine.h"
#include "platform/FadeGroup.h"
#include "platform/Input.h"
#include "platform/ParticleBurst.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "screens/RemoveGameWinPanel.h"
#include "sound/SoundEffects.h"
#include "vocabulary/Messages.h"

namespace tr {

namespace {
constexpr Vec2 kBannerAt{0, 405};
constexpr float kBannerPop = 0.28f, kBannerFadeFrom = 1.85f;
constexpr float kWinDelay = 0.25f, kWinPop = 0.5f, kBackdropFade = 0.5f;
constexpr Color kFallTint{1, 0.45f, 0.45f, 1};
constexpr float kBurstTime = 0.4f;

// Paper thrown up from one point: a banner's pop, the win screen's.
BurstStyle ConfettiBurst(int count) {
  BurstStyle style;
  style.count = count;
  style.sprites = {"Ui/Diamond", "Ui/Star", "Ui/Circle", "Ui/White"};
  style.colors = {{1.00f, 0.34f, 0.34f, 1}, {1.00f, 0.80f, 0.20f, 1}, {0.36f, 0.78f, 0.36f, 1},
                  {0.30f, 0.64f, 1.00f, 1}, {0.80f, 0.45f, 0.95f, 1}, {1.00f, 0.55f, 0.80f, 1}};
  style.speedMin = 260;
  style.speedMax = 680;
  style.sizeMin = 12;
  style.sizeMax = 24;
  style.lifeMin = 1.0f;
  style.lifeMax = 1.7f;
  style.gravity = 520;
  style.drag = 1.6f;
  return style;
}
}  // namespace

void BossDefeatShow::Start() {
  // Subscribed on the first frame, after the game core: a boss's death is judged by the core
  // first (bossDie, the level, the win screen), and the show follows what it decided.
  auto& bus = Engine::Current().bus();
  bus.Subscribe<RemoveGamePetDie>(node(), [this](const RemoveGamePetDie& m) {
    if (m.IsBoss) OnBossDown();
  });
  bus.Subscribe<RemoveGameStartGame>(node(), [this](const RemoveGameStartGame& m) {
    shown_ = false;
    // The banner spans the change to the next level; a new game starts clean.
    if (GameLevels::StartsGame(m.Level)) ClearShow();
  });
}

std::vector<Node*> BossDefeatShow::ShowNodes() const {
  std::vector<Node*> out;
  for (auto& r : show_)
    if (Node* n = r.get(); n && !n->IsDestroyPending()) out.push_back(n);
  return out;
}

void BossDefeatShow::Keep(Node* n) {
  std::erase_if(show_, [](const NodeRef& r) { return !r; });
  show_.push_back(n);
}

void BossDefeatShow::ClearShow() {
  for (auto& r : show_)
    if (Node* n = r.get()) n->Destroy();
  show_.clear();
}

void BossDefeatShow::OnBossDown() {
  if (shown_ || !RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  if (!gm->bossDie) return;  // a report the core ignored
  shown_ = true;
  if (Node* boss = gm->Boss.get()) Fall(boss);
  if (GameLevels::LeadsOn(gm->GameLevel)) {
    SoundEffects::Play("fanfare");
    Banner();
  } else if (UIPanel* win = Engine::Current().panels().Find(RemoveGameWinPanel::Name)) {
    Celebrate(win);
  }
}

void BossDefeatShow::Fall(Node* boss) {
  auto* picture = boss->GetComponent<Image>();
  if (!picture) return;
  Node* n = node()->CreateChild("FallenBoss");
  // Pivot at the feet, so that it tips over where it stood.
  const Vec2 size = boss->rect.sizeDelta;
  n->rect.sizeDelta = size;
  n->rect.pivot = {0.5f, 0};
  n->rect.localScale = boss->rect.localScale;
  n->rect.localEulerAngles = boss->rect.localEulerAngles;
  const Vec2 at = boss->WorldPosition();
  const float drop = size.y / 2 * boss->rect.localScale.y;
  n->SetWorldPosition({at.x, at.y - drop});
  auto* image = n->AddComponent<Image>();
  image->sprite = picture->sprite;
  image->preserveAspect = picture->preserveAspect;
  image->raycastTarget = false;
  n->AddComponent<ColorFlash>()->Flash(kFallTint, 0.12f, 0.25f);
  const Vec3 turned = n->rect.localEulerAngles;
  // It falls where the boss stands, which moves on the way to level 2 (the arena folds back).
  NodeRef standing = boss;
  DOCustom(n, kFallTime, [n, image, turned, standing, at, drop](float t) {
    const Vec2 where = standing ? standing->WorldPosition() : at;
    n->rect.localEulerAngles = {turned.x, turned.y, turned.z + 80 * t * t};
    n->SetWorldPosition({where.x, where.y - drop - 40 * t * t});
    image->color.a = t < 0.4f ? 1 : 1 - (t - 0.4f) / 0.6f;
  })->SetEase(Ease::Linear)->OnComplete([n] { n->Destroy(); });
  Keep(n);
  // A flash of light where it stood.
  Node* burst = node()->CreateChild("FallBurst");
  burst->rect.sizeDelta = size;
  burst->SetWorldPosition(at);
  auto* light = burst->AddComponent<Image>();
  light->sprite = "Effect/Burst";
  light->preserveAspect = true;
  light->raycastTarget = false;
  DOCustom(burst, kBurstTime, [burst, light](float t) {
    const float s = Lerp(0.4f, 1.5f, t);
    burst->rect.localScale = {s, s, 1};
    light->color.a = 1 - t * t;
  })->OnComplete([burst] { burst->Destroy(); });
  Keep(burst);
}

void BossDefeatShow::Banner() {
  // The paper first, so that the banner lies over it.
  if (Node* burst = ParticleBurst::Spawn(node(), kBannerAt, ConfettiBurst(40))) Keep(burst);
  Node* banner = loader_.Instantiate("bossdefeatbanner", node());
  if (!banner) return;
  banner->SetWorldPosition(kBannerAt);
  // The level the beaten boss leads to, whichever it is in the levels table.
  if (Node* next = banner->Find("Next_Text"))
    if (auto* text = next->GetComponent<Text>(); text && RemoveGameManager::Exists())
      text->text = "Level " + std::to_string(RemoveGameManager::Instance()->GameLevel + 1);
  banner->rect.localScale = {0.3f, 0.3f, 1};
  auto* group = banner->GetComponent<FadeGroup>();
  if (group) group->SetAlpha(0);
  const Vec2 home = banner->rect.anchoredPosition;
  DOCustom(banner, kBannerTime, [banner, group, home](float u) {
    const float t = u * kBannerTime;
    float s = 1, alpha = 1, rise = 0;
    if (t < kBannerPop) {
      s = Lerp(0.3f, 1.f, Evaluate(Ease::OutBack, t / kBannerPop));
      alpha = std::min(1.f, t / (kBannerPop * 0.5f));
    } else if (t > kBannerFadeFrom) {
      const float f = (t - kBannerFadeFrom) / (kBannerTime - kBannerFadeFrom);
      alpha = 1 - f;
      rise = 30 * f;
    }
    banner->rect.localScale = {s, s, 1};
    banner->rect.anchoredPosition = {home.x, home.y + rise};
    if (group) group->SetAlpha(alpha);
  })->SetEase(Ease::Linear)->OnComplete([banner] { banner->Destroy(); });
  Keep(banner);
}

void BossDefeatShow::Celebrate(UIPanel* win) {
  Node* screen = win->node();
  if (Node* backdrop = screen->Find("Backdrop"))
    if (auto* image = backdrop->GetComponent<Image>()) {
      const float full = image->color.a;
      image->color.a = 0;
      DOCustom(backdrop, kBackdropFade, [image, full](float t) { image->color.a = full * t; });
    }
  if (Node* dialog = screen->Find("Dialog")) {
    const Vec3 full = dialog->rect.localScale;
    // Its buttons take taps where they will stand from the first frame of the pop-in.
    dialog->AddComponent<TapsAtRest>()->rest = dialog->rect;
    dialog->rect.localScale = full * 0.01f;
    DOCustom(dialog, kWinDelay + kWinPop, [dialog, full](float u) {
      const float t = u * (kWinDelay + kWinPop);
      const float k = t < kWinDelay ? 0.01f : Lerp(0.2f, 1.f, Evaluate(Ease::OutBack, (t - kWinDelay) / kWinPop));
      dialog->rect.localScale = full * k;
    })->SetEase(Ease::Linear);
  }
  // Over the whole screen, above the dialog; it goes with the screen.
  Node* rain = screen->CreateChild("Celebration");
  rain->rect.anchorMin = {0, 0};
  rain->rect.anchorMax = {1, 1};
  rain->rect.sizeDelta = {0, 0};
  auto* confetti = rain->AddComponent<Confetti>();
  confetti->count = 90;
  confetti->life = 3.4f;
  ParticleBurst::Spawn(screen, {0, 420}, ConfettiBurst(48));
}

}  // namespace tr
