/*
 * Builds picture-only duplicates of the board's tiles that outlast the tiles themselves. Freeze
 * puts one layer per area on the screen, fills it through CopyLook and starts the landing tweens
 * for the tray's tiles. The references in layers_ let Clear destroy those layers later and Layers
 * list the ones still standing.
 */
#include "screens/LastMoment.h"

#include "core/RemoveGameManager.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace tr {

namespace {
// The node's look (its place, size, pictures and colours), without its behaviour.
Node* CopyLook(const Node* from, Node* parent) {
  Node* n = parent->CreateChild(from->name);
  n->rect = from->rect;
  n->SetActive(from->activeSelf());
  n->SetCulled(from->culled());
  if (auto* image = from->GetComponent<Image>()) {
    auto* copy = n->AddComponent<Image>();
    copy->sprite = image->sprite;
    copy->color = image->color;
    copy->enabled = image->enabled;
    copy->preserveAspect = image->preserveAspect;
    // Taps must pass through a copy to whatever lies beneath it.
    copy->raycastTarget = false;
  }
  for (auto& child : from->children())
    if (!child->IsDestroyPending()) CopyLook(child.get(), n);
  return n;
}
}  // namespace

void LastMoment::Freeze(Node* screen) {
  // Runs before the guards, so a second call never stacks layers, and a null screen still drops
  // the old ones.
  Clear();
  if (!screen || !RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  for (NodeRef* ref : {&gm->MainArea, &gm->HardArea, &gm->PropRemoveArea, &gm->RemoveArea}) {
    Node* area = ref->get();
    // The copied rect and the sibling index below only make sense under the area's own parent.
    if (!area || area->parent() != screen) continue;
    Node* layer = screen->CreateChild(area->name + "_LastMoment");
    layer->rect = area->rect;
    layer->SetSiblingIndex(area->SiblingIndex() + 1);
    layers_.emplace_back(layer);
    for (auto& tile : area->children()) {
      if (tile->IsDestroyPending()) continue;
      Node* copy = CopyLook(tile.get(), layer);
      if (area != gm->RemoveArea.get()) continue;
      // The tray's tiles finish their way to their slots, the last pick among them.
      for (size_t k = 0; k < gm->RemoveObjList.size(); ++k)
        if (gm->RemoveObjList[k].get() == tile.get()) {
          // The index in RemoveObjList is the slot number; a tile not listed there keeps its
          // copied pose.
          DOAnchorPos(copy, gm->SlotPosition(k), kLandSeconds);
          DOScale(copy, 1.f, kLandSeconds);
          DORotate(copy, {0, 0, 0}, kLandSeconds);
        }
    }
  }
}

void LastMoment::Clear() {
  for (auto& layer : layers_)
    if (Node* n = layer.get()) n->Destroy();
  layers_.clear();
}

std::vector<Node*> LastMoment::Layers() const {
  std::vector<Node*> out;
  for (auto& layer : layers_)
    if (Node* n = layer.get(); n && !n->IsDestroyPending()) out.push_back(n);
  return out;
}

}  // namespace tr
