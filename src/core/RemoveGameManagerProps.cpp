// The props' actions: remove (up to three slot-bar pieces into the holding row), undo (the latest
// pick that still stands in the bar goes back where it lay) and shuffle (re-deal the pictures of
// the board and of the hard stacks, each among itself). Their rules are the rows of PropTable.
#include <algorithm>

#include "board/Piece.h"
#include "board/TileFeel.h"
#include "core/PropTable.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"

namespace tr {

void RemoveGameManager::GetPropHandle() {
  GetProp = true;
  earnedThisGame_ = true;
  GameChanged();
}

void RemoveGameManager::UseProp(RemoveGameProp prop) {
  const PropRule* rule = FindPropRule(prop);
  if (!rule) return;
  GameChanged();
  this->*rule->unused = false;
  (this->*rule->action)();
}

void RemoveGameManager::MoveToHoldingRow() {
  size_t n = std::min<size_t>(3, RemoveItemList.size());
  for (size_t j = 0; j < n; ++j) {
    PieceItemPtr item = RemoveItemList.front();
    PropRemoveItemList.push_back(item);
    item->CanOnClick = true;
    RemoveItemList.erase(RemoveItemList.begin());
    PropRemoveObjList.push_back(RemoveObjList.front());
    RemoveObjList.erase(RemoveObjList.begin());
    if (Node* go = PropRemoveObjList[j].get()) {
      // A piece still flying to the bar stops there: its flight would pull it back a frame.
      Engine::Current().tweens().KillAll(go);
      if (Node* area = PropRemoveArea.get()) {
        const float fromScale = TileFeel::ScaleIn(go, area);
        go->SetParent(area, true);
        TileFeel::Settle(go, fromScale, PieceMoveTime);
      }
      DOAnchorPos(go, HoldingPosition(j), PieceMoveTime);
    }
  }
  for (size_t k = 0; k < RemoveObjList.size(); ++k) MoveToSlot(RemoveObjList[k].get(), k);
}

void RemoveGameManager::Shuffle() {
  auto& random = Engine::Current().random();
  auto deal = [&](std::vector<PieceItemPtr>& list) {
    std::vector<int32_t> snapshot;
    for (auto& r : list) snapshot.push_back(r->Image_Type);
    for (auto& r : list) {
      int i = random.Range(0, static_cast<int>(snapshot.size()));
      r->Image_Type = snapshot[static_cast<size_t>(i)];
      snapshot.erase(snapshot.begin() + i);
    }
  };
  deal(PieceItemList);
  deal(HardItemList);
  Engine::Current().bus().Send(RemoveGameUseShuffleProp{});
}

void RemoveGameManager::Undo() {
  // The most recent pick whose piece is still in the slot bar; pieces gone in a triple stay gone.
  for (auto it = picks_.rbegin(); it != picks_.rend(); ++it) {
    auto pos = std::find(RemoveItemList.begin(), RemoveItemList.end(), it->item);
    if (pos == RemoveItemList.end()) continue;
    size_t slot = static_cast<size_t>(pos - RemoveItemList.begin());
    Pick pick = *it;
    picks_.erase(std::next(it).base());
    NodeRef go = slot < RemoveObjList.size() ? RemoveObjList[slot] : NodeRef();
    RemoveItemList.erase(RemoveItemList.begin() + static_cast<long>(slot));
    if (slot < RemoveObjList.size()) RemoveObjList.erase(RemoveObjList.begin() + static_cast<long>(slot));
    Node* home = pick.parent.get();
    if (Node* n = go.get(); n && home) {
      Engine::Current().tweens().KillAll(n);
      const float fromScale = TileFeel::ScaleIn(n, home);  // the board may be drawn larger than the tray
      n->SetParent(home, true);
      TileFeel::Settle(n, fromScale, PieceMoveTime);
      if (!pick.fromHolding) {
        // Back among its layer, so it draws under the pieces that lie above it.
        for (size_t i = 0; i < home->ChildCount(); ++i) {
          auto* piece = home->GetChild(i)->GetComponent<Piece>();
          if (home->GetChild(i) != n && piece && piece->PieceItem && piece->PieceItem->z > pick.item->z) {
            n->SetSiblingIndex(i);
            break;
          }
        }
      }
      DOAnchorPos(n, pick.position, PieceMoveTime);
    }
    pick.item->CanOnClick = true;
    if (!pick.fromHolding) {
      if (pick.item->PieceType == PieceType::Level_1 || pick.item->PieceType == PieceType::Level_2_Normal)
        PieceItemList.push_back(pick.item);
      else
        HardItemList.push_back(pick.item);
    }
    for (size_t k = 0; k < RemoveObjList.size(); ++k) MoveToSlot(RemoveObjList[k].get(), k);
    Engine::Current().bus().Send(RemoveGameRefreshPieceItem{});
    return;
  }
}

}  // namespace tr
