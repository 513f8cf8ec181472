/*
 * Turns a canvas point into the node it hits, climbs from there to a button, and presses buttons.
 * Raycast and RaycastHere call each other down the tree: the first skips inactive subtrees and
 * swaps in a resting transform, the second tries the children before the node itself. Index paths
 * name a node by sibling positions, so they hold only while the tree keeps its shape.
 */
#include "platform/Input.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

namespace {
bool Contains(const Node* n, Vec2 world) {
  Vec2 local = n->WorldToLocal(world);
  Vec2 size = n->Size();
  // Local coordinates start at the pivot: a width of 100 with pivot 0.5 spans -50 to 50, both
  // edges included.
  float x0 = -n->rect.pivot.x * size.x, y0 = -n->rect.pivot.y * size.y;
  return local.x >= x0 && local.x <= x0 + size.x && local.y >= y0 && local.y <= y0 + size.y;
}

Node* Raycast(Node* n, Vec2 p);

// One refusing component is enough; the node is then passed over and what lies behind it can be
// hit.
bool TakesTaps(const Node* n) {
  for (auto& c : n->components())
    if (!c->TakesTaps()) return false;
  return true;
}

Node* RaycastHere(Node* n, Vec2 p) {
  for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
    if (Node* hit = Raycast(it->get(), p)) return hit;
  if (auto* img = n->GetComponent<Image>(); img && img->enabled && img->raycastTarget && Contains(n, p) && TakesTaps(n)) return n;
  return nullptr;
}

// Depth first in reverse draw order: the first hit is the topmost.
Node* Raycast(Node* n, Vec2 p) {
  if (!n->activeSelf()) return nullptr;
  auto* rest = n->GetComponent<TapsAtRest>();
  if (!rest) return RaycastHere(n, p);
  // The subtree is tested where it stands at rest, then put back as the animation has it.
  const RectTransform now = n->rect;
  n->rect = rest->rest;
  Node* hit = RaycastHere(n, p);
  n->rect = now;
  return hit;
}
}  // namespace

Node* RaycastTop(Node* root, Vec2 canvasPoint) { return root ? Raycast(root, canvasPoint) : nullptr; }

Button* ButtonAt(Node* root, Vec2 canvasPoint) {
  for (Node* n = RaycastTop(root, canvasPoint); n; n = n->parent())
    if (auto* b = n->GetComponent<Button>(); b && b->enabled) return b;
  return nullptr;
}

// Stops at a disabled button, where ButtonAt climbs past it to an enabled one higher up.
Button* NearestButtonAt(Node* root, Vec2 canvasPoint) {
  for (Node* n = RaycastTop(root, canvasPoint); n; n = n->parent())
    if (auto* b = n->GetComponent<Button>()) return b;
  return nullptr;
}

namespace {
std::function<void(Button*)> gPressObserver;
}

void SetPressObserver(std::function<void(Button*)> observer) { gPressObserver = std::move(observer); }

bool PressButton(Button* button) {
  if (!button || !button->node() || !button->node()->ActiveInHierarchy() || button->node()->IsDestroyPending()) return false;
  if (!button->enabled) {
    button->Refuse();
    return false;
  }
  if (!button->interactable) return false;
  if (gPressObserver) {
    auto* e = Engine::TryCurrent();
    if (!e || !e->inFrame()) gPressObserver(button);
  }
  button->Click();
  return true;
}

std::string IndexPath(const Node* node) {
  std::string path;
  // The root adds no index, so its own path is empty, and NodeAtIndexPath turns an empty path back
  // into the root.
  for (const Node* n = node; n && n->parent(); n = n->parent())
    path = std::to_string(n->SiblingIndex()) + (path.empty() ? "" : "/" + path);
  return path;
}

Node* NodeAtIndexPath(Node* root, const std::string& path) {
  Node* n = root;
  size_t start = 0;
  while (n && start < path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    size_t index = 0;
    for (char c : part) {
      // The bound is tested before each digit is added, so index never passes 1000009 and cannot
      // overflow.
      if (c < '0' || c > '9' || index > 100000) return nullptr;
      index = index * 10 + static_cast<size_t>(c - '0');
    }
    n = n->GetChild(index);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return n;
}

}  // namespace tr
