#include "battle/BulletTrail.h"

#include <algorithm>

#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

namespace {
constexpr float kScale[BulletTrail::kGhosts] = {0.58f};
constexpr float kAlpha[BulletTrail::kGhosts] = {0.45f};
}  // namespace

void BulletTrail::Awake() {
  Node* self = node();
  for (int i = 0; i < kGhosts; ++i) {
    Node* g = self->CreateChild("Trail");
    g->rect.sizeDelta = self->rect.sizeDelta;
    g->rect.localScale = {kScale[i], kScale[i], 1};
    auto* image = g->AddComponent<Image>();
    image->raycastTarget = false;
    image->preserveAspect = true;
    image->enabled = false;  // until the projectile has come that far
    image->color.a = kAlpha[i];
    ghosts_[static_cast<size_t>(i)] = image;
  }
}

void BulletTrail::Start() {
  // After Bullet's first frame, which gives the boss's projectile its own picture.
  if (auto* own = node()->GetComponent<Image>())
    for (Image* g : ghosts_) g->sprite = own->sprite;
}

void BulletTrail::Update(float) {
  Node* self = node();
  // The way it came, in its parent's space. A copy's place in the projectile's own space is the
  // way back from where the projectile is now, turned and scaled as the projectile is (the boss's
  // grows, and either may turn); that part is worked out again only when it changes.
  const Vec3 euler = self->rect.localEulerAngles, scale = self->rect.localScale;
  if (!(euler == euler_ && scale == scale_)) {
    euler_ = euler;
    scale_ = scale;
    toLocal_ = Affine::TRS({}, euler, scale).Inverse();
  }
  const Vec2 now = self->rect.anchoredPosition;
  std::copy_backward(history_.begin(), history_.end() - 1, history_.end());
  history_[0] = now;
  recorded_ = std::min<int>(recorded_ + 1, static_cast<int>(history_.size()));
  for (int i = 0; i < kGhosts; ++i) {
    const int back = (i + 1) * kSpacing;
    Image* g = ghosts_[static_cast<size_t>(i)];
    g->enabled = back < recorded_;
    if (g->enabled) g->node()->rect.anchoredPosition = toLocal_.Apply(history_[static_cast<size_t>(back)] - now);
  }
}

}  // namespace tr
