/*
 * Records each member's alpha once and then writes that base times the group's alpha, so repeated
 * calls do not compound: a base of 0.8 at 0.5 gives 0.4 every time.
 */
#include "platform/FadeGroup.h"

#include <algorithm>

#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

void FadeGroup::Collect(Node* n) {
  if (auto* i = n->GetComponent<Image>()) members_.push_back({n, i, nullptr, i->color.a});
  if (auto* t = n->GetComponent<Text>()) members_.push_back({n, nullptr, t, t->color.a});
  for (auto& c : n->children()) Collect(c.get());
}

void FadeGroup::SetAlpha(float alpha) {
  if (!collected_) {
    Collect(node());
    collected_ = true;
  }
  alpha_ = std::clamp(alpha, 0.f, 1.f);
  for (auto& m : members_) {
    if (!m.node) continue;  // gone before the group
    if (m.image) m.image->color.a = m.base * alpha_;
    if (m.text) m.text->color.a = m.base * alpha_;
  }
}

}  // namespace tr
