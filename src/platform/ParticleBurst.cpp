/*
 * Throws a set number of small image nodes outwards from one point and animates them until they
 * expire. Spawn makes a zero-sized holder node, copies the forces onto its component and calls Add
 * once per particle. Update then moves, shrinks and fades the particles frame by frame, and
 * destroys the holder once its list is empty.
 */
#include "platform/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/EffectRandom.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/UI.h"

namespace tr {

Node* ParticleBurst::Spawn(Node* parent, Vec2 worldPos, const BurstStyle& style) {
  if (!parent || style.count <= 0) return nullptr;
  Node* n = parent->CreateChild("ParticleBurst");
  n->rect.sizeDelta = {0, 0};
  n->SetWorldPosition(worldPos);
  auto* burst = n->AddComponent<ParticleBurst>();
  burst->gravity_ = style.gravity;
  burst->drag_ = style.drag;
  burst->parts_.reserve(static_cast<size_t>(style.count));
  for (int i = 0; i < style.count; ++i) burst->Add(style);
  return n;
}

void ParticleBurst::Add(const BurstStyle& style) {
  Random& rnd = EffectRandom();
  // Range leaves out its upper bound, so three colours give index 0, 1 or 2.
  auto pick = [&](size_t n) { return static_cast<size_t>(rnd.Range(0, static_cast<int>(std::max<size_t>(1, n)))); };
  Particle p;
  const float angle = rnd.Range(0.f, 6.2831853f);
  const float speed = rnd.Range(style.speedMin, style.speedMax);
  p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
  p.size = rnd.Range(style.sizeMin, style.sizeMax);
  // The floor keeps Update from dividing the age by zero.
  p.life = std::max(0.05f, rnd.Range(style.lifeMin, style.lifeMax));
  p.spin = rnd.Range(-style.spin, style.spin);
  p.color = style.colors.empty() ? Color{} : style.colors[pick(style.colors.size())];
  Node* c = node()->CreateChild("Particle");
  c->rect.sizeDelta = {p.size, p.size};
  c->rect.localEulerAngles.z = rnd.Range(0.f, 360.f);
  auto* img = c->AddComponent<Image>();
  img->sprite = style.sprites.empty() ? "Ui/Circle" : style.sprites[pick(style.sprites.size())];
  img->color = p.color;
  img->raycastTarget = false;
  p.node = c;
  p.image = img;
  parts_.push_back(std::move(p));
}

void ParticleBurst::Update(float dt) {
  // Without the clamp, a drag of 2.5 would turn particles round in a frame longer than 0.4 s.
  const float slow = std::max(0.f, 1 - drag_ * dt);
  for (auto& p : parts_) {
    Node* c = p.node.get();
    // The image belongs to the node, so once the node is gone neither may be touched.
    if (!c) continue;
    p.age += dt;
    p.vel = p.vel * slow;
    p.vel.y -= gravity_ * dt;
    p.pos = p.pos + p.vel * dt;
    const float t = std::clamp(p.age / p.life, 0.f, 1.f);
    c->rect.anchoredPosition = p.pos;
    c->rect.localEulerAngles.z += p.spin * dt;
    // Full size and colour for the first half, then shrink and fade out together.
    const float fade = t < 0.5f ? 1.f : 1 - (t - 0.5f) * 2;
    // At t = 0.75 fade is 0.5, which gives a scale of 0.7 and half the alpha.
    c->rect.localScale = {0.4f + 0.6f * fade, 0.4f + 0.6f * fade, 1};
    p.image->color.a = p.color.a * fade;
    if (t >= 1) c->Destroy();
  }
  std::erase_if(parts_, [](const Particle& p) { return !p.node.get() || p.node.get()->IsDestroyPending(); });
  if (parts_.empty() && !node()->IsDestroyPending()) node()->Destroy();
}

}  // namespace tr
