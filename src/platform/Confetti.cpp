#include "platform/Confetti.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/EffectRandom.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/UI.h"

namespace tr {

namespace {
constexpr const char* kShapes[] = {"Ui/Diamond", "Ui/Star", "Ui/Circle", "Ui/White"};
constexpr Color kColours[] = {{1.00f, 0.34f, 0.34f, 1}, {1.00f, 0.80f, 0.20f, 1}, {0.36f, 0.78f, 0.36f, 1},
                              {0.30f, 0.64f, 1.00f, 1}, {0.80f, 0.45f, 0.95f, 1}, {1.00f, 0.55f, 0.80f, 1}};
}  // namespace

void Confetti::Start() {
  Random& random = EffectRandom();
  Node* self = node();
  const Vec2 area = self->Size();
  const float pi = std::numbers::pi_v<float>;
  for (int i = 0; i < count; ++i) {
    Node* n = self->CreateChild("Confetto");
    const float s = size * random.Range(0.55f, 1.f);
    const int shape = random.Range(0, 4);
    // Paper strips are longer than wide; the other shapes keep their form.
    n->rect.sizeDelta = shape == 3 ? Vec2{s * 0.5f, s} : Vec2{s, s};
    auto* image = n->AddComponent<Image>();
    image->sprite = kShapes[shape];
    image->color = kColours[random.Range(0, 6)];
    image->raycastTarget = false;
    Piece p;
    p.node = n;
    // Spread over the top half and above it, so that the shower is there at once and keeps coming.
    n->rect.anchoredPosition = {random.Range(-area.x / 2, area.x / 2), area.y / 2 + 40 - random.Range(0.f, area.y * 0.55f)};
    p.velocity = {random.Range(-40.f, 40.f), -random.Range(120.f, 260.f)};
    p.spin = random.Range(-360.f, 360.f);
    p.sway = random.Range(10.f, 40.f);
    p.phase = random.Range(0.f, 2 * pi);
    n->rect.localEulerAngles.z = random.Range(0.f, 360.f);
    pieces_.push_back(p);
  }
}

void Confetti::Update(float dt) {
  age_ += dt;
  if (age_ >= life) {
    node()->Destroy();
    return;
  }
  const float fadeStart = life * 0.75f;
  const float alpha = age_ > fadeStart ? 1 - (age_ - fadeStart) / (life - fadeStart) : 1;
  for (auto& p : pieces_) {
    Node* n = p.node.get();
    if (!n) continue;
    // Paper falls against the air: gravity pulls, drag holds it to a slow flutter.
    p.velocity.y -= gravity * dt;
    p.velocity = p.velocity * std::max(0.f, 1 - 1.6f * dt);
    const float swayNow = p.sway * std::cos(3 * age_ + p.phase);
    n->rect.anchoredPosition = n->rect.anchoredPosition + Vec2{(p.velocity.x + swayNow) * dt, p.velocity.y * dt};
    n->rect.localEulerAngles.z += p.spin * dt;
    if (auto* image = n->GetComponent<Image>()) image->color.a = alpha;
  }
}

}  // namespace tr
