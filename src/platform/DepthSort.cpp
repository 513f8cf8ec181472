/*
 * Checks neighbouring children first and re-sorts only when a pair is out of order.
 */
#include "platform/DepthSort.h"

#include <algorithm>
#include <vector>

#include "platform/Node.h"

namespace tr {

void DepthSort::Update(float) { SortChildren(); }

bool DepthSort::SortChildren() {
  Node* self = node();
  const auto& children = self->children();
  auto behind = [](const Node* a, const Node* b) { return a->rect.anchoredPosition.y > b->rect.anchoredPosition.y; };
  bool sorted = true;
  for (size_t i = 1; i < children.size() && sorted; ++i) sorted = !behind(children[i].get(), children[i - 1].get());
  if (sorted) return false;
  // A copy, since SetSiblingIndex changes the list that `children` refers to.
  std::vector<Node*> order;
  order.reserve(children.size());
  for (auto& c : children) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(), behind);
  // Ascending, so each move leaves the places already filled alone.
  for (size_t i = 0; i < order.size(); ++i) order[i]->SetSiblingIndex(i);
  return true;
}

}  // namespace tr
