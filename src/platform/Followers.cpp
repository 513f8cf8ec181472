/*
 * Keeps the list on the leader itself, so the leader's destruction passes on to followers that
 * still exist.
 */
#include "platform/Followers.h"

#include "platform/Node.h"

namespace tr {

Followers* Followers::Of(Node* leader) {
  if (!leader) return nullptr;
  if (auto* f = leader->GetComponent<Followers>()) return f;
  return leader->AddComponent<Followers>();
}

void Followers::OnDestroy() {
  for (auto& f : followers_)
    if (Node* n = f.get()) n->Destroy();
}

}  // namespace tr
