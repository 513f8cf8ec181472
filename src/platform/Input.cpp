#include "platform/Input.h"

#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

namespace {
bool Contains(const Node* n, Vec2 world) {
  Vec2 local = n->WorldToLocal(world);
  Vec2 size = n->Size();
  float x0 = -n->rect.pivot.x * size.x, y0 = -n->rect.pivot.y * size.y;
  return local.x >= x0 && local.x <= x0 + size.x && local.y >= y0 && local.y <= y0 + size.y;
}

// Depth first in reverse draw order: the first hit is the topmost.
Node* Raycast(Node* n, Vec2 p) {
  if (!n->activeSelf()) return nullptr;
  for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
    if (Node* hit = Raycast(it->get(), p)) return hit;
  if (auto* img = n->GetComponent<Image>(); img && img->enabled && img->raycastTarget && Contains(n, p)) return n;
  return nullptr;
}
}  // namespace

Node* RaycastTop(Node* root, Vec2 canvasPoint) { return root ? Raycast(root, canvasPoint) : nullptr; }

Button* ButtonAt(Node* root, Vec2 canvasPoint) {
  for (Node* n = RaycastTop(root, canvasPoint); n; n = n->parent())
    if (auto* b = n->GetComponent<Button>(); b && b->enabled) return b;
  return nullptr;
}

bool PressButton(Button* button) {
  if (!button || !button->enabled || !button->interactable) return false;
  if (!button->node() || !button->node()->ActiveInHierarchy() || button->node()->IsDestroyPending()) return false;
  button->Click();
  return true;
}

}  // namespace tr
