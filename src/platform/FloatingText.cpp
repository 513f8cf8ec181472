#include "platform/FloatingText.h"

#include <algorithm>

#include "platform/Tween.h"
#include "platform/UI.h"

namespace tr {

Node* FloatingText::Spawn(Node* parent, Vec2 worldPos, std::string text, const FloatStyle& style) {
  if (!parent) return nullptr;
  Node* n = parent->CreateChild("FloatingText");
  n->rect.sizeDelta = style.size;
  n->SetWorldPosition(worldPos);
  n->rect.localScale = {style.pop, style.pop, 1};
  auto* t = n->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = style.fontSize;
  t->color = style.color;
  t->outline = style.outline;
  t->bold = style.bold;
  auto* f = n->AddComponent<FloatingText>();
  f->style_ = style;
  f->start_ = n->rect.anchoredPosition;
  return n;
}

void FloatingText::Bump() {
  popFrom_ = age_;
  node()->rect.localScale = {style_.pop, style_.pop, 1};
}

void FloatingText::Update(float dt) {
  age_ += dt;
  const float t = std::clamp(age_ / std::max(0.01f, style_.life), 0.f, 1.f);
  Node* n = node();
  n->rect.anchoredPosition = start_ + Vec2{0, style_.rise * Evaluate(Ease::OutCubic, t)};
  // The pop settles within a fifth of the life.
  const float popT = std::clamp((age_ - popFrom_) / std::max(0.01f, style_.life) * 5, 0.f, 1.f);
  const float s = Lerp(style_.pop, 1.f, Evaluate(Ease::OutBack, popT));
  n->rect.localScale = {s, s, 1};
  const float fade = t <= style_.hold ? 1.f : 1 - (t - style_.hold) / std::max(0.01f, 1 - style_.hold);
  // Only the fill's alpha fades: it tints the drawn text, while the outline is baked into the
  // text's texture (changing it would make a new texture every frame).
  if (auto* text = n->GetComponent<Text>()) text->color.a = style_.color.a * fade;
  if (t >= 1 && !n->IsDestroyPending()) n->Destroy();
}

}  // namespace tr
