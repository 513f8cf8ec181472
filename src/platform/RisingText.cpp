/*
 * Makes a floating label and animates it from two clocks: its age drives rise, fade and end, while
 * the time since the last pop drives the scale, and Apply writes both to the node.
 */
#include "platform/RisingText.h"

#include <algorithm>

#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

Node* RisingText::Spawn(Node* parent, Vec2 at, std::string text, float fontSize, Color fill, Color outline) {
  if (!parent) return nullptr;
  Node* n = parent->CreateChild("RisingText");
  n->rect.sizeDelta = {fontSize * 6, fontSize * 1.4f};
  n->SetWorldPosition(at);
  auto* label = n->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = fill;
  label->outline = outline;
  label->bold = true;
  auto* rising = n->AddComponent<RisingText>();
  n->rect.localScale = {rising->pop, rising->pop, 1};
  return n;
}

void RisingText::Start() { Apply(); }

// Only the pop clock restarts; rise, fade and the end of life run on.
void RisingText::Bump() {
  popAge_ = 0;
  node()->rect.localScale = {pop, pop, 1};
}

void RisingText::Update(float dt) {
  age_ += dt;
  popAge_ += dt;
  if (age_ >= life) {
    node()->Destroy();
    return;
  }
  Apply();
}

void RisingText::Apply() {
  const float t = life > 0 ? std::clamp(age_ / life, 0.f, 1.f) : 1.f;
  Node* n = node();
  // Risen by the step since the last frame, not set from where it began: whatever else moves the
  // label (its layer taking another place) keeps its part.
  const float risen = rise * (1 - (1 - t) * (1 - t));
  // The rise slows towards the end: halfway through life, 56 units give 56 * 0.75 = 42.
  n->rect.anchoredPosition.y += risen - risen_;
  risen_ = risen;
  const float popT = std::clamp(popAge_ / kPopTime, 0.f, 1.f);
  const float s = Lerp(pop, 1.f, popT);
  n->rect.localScale = {s, s, 1};
  if (auto* label = n->GetComponent<Text>()) {
    // With fadeFrom 0.5, t = 0.75 gives a fade of 0.5. The test keeps a fadeFrom of 1 from
    // dividing by zero.
    const float fade = fadeFrom < 1 ? std::clamp((t - fadeFrom) / (1 - fadeFrom), 0.f, 1.f) : 0.f;
    label->color.a = 1 - fade;
  }
}

}  // namespace tr
