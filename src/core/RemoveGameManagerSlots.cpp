// The slot bar: a picked piece goes right of the rightmost piece of its picture, three of a
// picture leave at once, and the end test decides whether the puzzle goes on.
#include <algorithm>

#include "board/TileFeel.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "sound/SoundEffects.h"

namespace tr {

namespace {
void Land() { SoundEffects::Play("land"); }
}  // namespace

void RemoveGameManager::RemoveFromBoardList(const PieceItemPtr& item) {
  auto drop = [&](std::vector<PieceItemPtr>& list) { std::erase(list, item); };
  switch (item->PieceType) {
    case PieceType::Level_1:
    case PieceType::Level_2_Normal: drop(PieceItemList); break;
    case PieceType::Level_2_LeftHard:
    case PieceType::Level_2_RightHard: drop(HardItemList); break;
  }
}

void RemoveGameManager::MovePieceItem(PieceItemPtr pieceItem, Node* go) {
  if (!pieceItem || !go) return;
  Node* area = RemoveArea.get();
  if (!area) return;
  // Remember where the piece lay, for the undo prop.
  Pick pick{pieceItem, NodeRef(go->parent()), go->rect.anchoredPosition, go->parent() == PropRemoveArea.get()};
  picks_.push_back(pick);

  size_t found = 0;
  for (size_t i = RemoveItemList.size(); i >= 1; --i)
    if (RemoveItemList[i - 1]->Image_Type == pieceItem->Image_Type) {
      found = i;
      break;
    }
  auto& bus = Engine::Current().bus();
  const float fromScale = TileFeel::ScaleIn(go, area);  // the board may be drawn larger than the tray
  if (found) {
    size_t index = found;
    RemoveItemList.insert(RemoveItemList.begin() + static_cast<long>(index), pieceItem);
    RemoveObjList.insert(RemoveObjList.begin() + static_cast<long>(index), NodeRef(go));
    Tweener = MoveToSlot(go, index);
    Tweener->OnComplete(Land);  // a triple replaces it below with its own, which lands too
    go->SetParent(area, true);
    RemoveFromBoardList(pieceItem);
    bus.Send(RemoveGameRefreshPieceItem{});
    for (size_t k = RemoveObjList.size() - 1; k >= index + 1; --k) MoveToSlot(RemoveObjList[k].get(), k);
    RemovePieceItem(pieceItem);
  } else {
    size_t index = RemoveItemList.size();
    Tweener = MoveToSlot(go, index);
    Tweener->OnComplete(Land);  // a triple replaces it below with its own, which lands too
    go->SetParent(area, true);
    RemoveItemList.push_back(pieceItem);
    RemoveObjList.emplace_back(go);
    RemoveFromBoardList(pieceItem);
    RemovePieceItem(pieceItem);
    bus.Send(RemoveGameRefreshPieceItem{});
  }
  TileFeel::Pick(go, PieceMoveTime, fromScale);
  GameChanged();
}

void RemoveGameManager::RemovePieceItem(PieceItemPtr pieceItem) {
  std::vector<size_t> indexes;
  std::vector<NodeRef> nodes;
  for (size_t i = 0; i < RemoveItemList.size(); ++i)
    if (RemoveItemList[i]->Image_Type == pieceItem->Image_Type) {
      indexes.push_back(i);
      nodes.push_back(i < RemoveObjList.size() ? RemoveObjList[i] : NodeRef());
    }
  if (indexes.size() > 2) {
    for (size_t j = 0; j < indexes.size(); ++j) {
      indexes[j] -= j;
      removedInTriples_.push_back(RemoveItemList[indexes[j]]);
      RemoveItemList.erase(RemoveItemList.begin() + static_cast<long>(indexes[j]));
      if (indexes[j] < RemoveObjList.size()) RemoveObjList.erase(RemoveObjList.begin() + static_cast<long>(indexes[j]));
    }
    // The triple leaves the lists now; its pieces stay visible until the picked one lands.
    size_t first = indexes.front();
    if (Tweener) {
      pendingSummons_.push_back(pieceItem);
      Tweener->OnComplete([this, pieceItem, nodes, first] {
        Land();
        SoundEffects::Play("triple");
        TileFeel::Triple(EffectArea.get(), nodes);
        std::erase(pendingSummons_, pieceItem);
        CreatPet(pieceItem);
        GameChanged();
        for (auto& n : nodes)
          if (Node* p = n.get()) p->Destroy();
        if (first + 1 <= RemoveObjList.size())
          for (size_t k = first; k < RemoveObjList.size(); ++k) MoveToSlot(RemoveObjList[k].get(), k);
      });
    }
  }
  GameOverHandle();
}

void RemoveGameManager::GameOverHandle() {
  // A battle already under way (the debug key) is not started a second time.
  if (RemoveGamePetState != tr::RemoveGamePetState::Common) return;
  if (RemoveItemList.size() > 6) {
    Log::Info("游戏失败");
    PassLevel = false;
    trayFilled_ = true;
    for (auto* list : {&PieceItemList, &HardItemList, &PropRemoveItemList})
      for (auto& r : *list) r->CanOnClick = false;
    battleRoutine_ = StartRoutine(node(), StartBattle());
  } else if (RemoveItemList.empty() && PieceItemList.empty() && HardItemList.empty()) {
    PassLevel = true;
    battleRoutine_ = StartRoutine(node(), StartBattle());
  }
}

}  // namespace tr
