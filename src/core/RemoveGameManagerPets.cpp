// Summoning: every completed triple calls a level-1 pet into the battle area; three pets of one
// picture and level merge at once into one of the next level, upwards as far as it goes.
#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "sound/SoundEffects.h"

namespace tr {

// The record passed in becomes the pet's own: PetItemList and the unit's PetItem share the
// pointer, and PetDie later erases the record by that pointer. Without a record or a battle area
// nothing is summoned and no random number is drawn.
void RemoveGameManager::CreatPet(PieceItemPtr pieceItem) {
  Node* area = BattleArea.get();
  if (!pieceItem || !area) return;
  auto& random = Engine::Current().random();
  Node* pet = loader_.Instantiate("removegamepet", area);
  pieceItem->PetLevel = 1;
  int a = random.Range(330, 170);
  // The upper bound is exclusive, as in Shuffle's index draw, so this is 0 or 1 and picks the side
  // of the area's middle.
  int s = random.Range(0, 2);
  float x = static_cast<float>(s == 0 ? -a : a);
  float y = random.Range(-110.f, 105.f);
  SoundEffects::Play("summon");
  if (!pet) return;  // no template: the triple still counts, but no pet can fight
  pet->rect.anchoredPosition = {x, y};
  if (auto* unit = pet->GetComponent<RemoveGamePet>()) unit->PetItem = pieceItem;
  PetItemList.push_back(pieceItem);
  PetObjList.emplace_back(pet);

  if (PetLvMax < 1) return;
  int32_t i = 1;
  do {
    std::vector<PieceItemPtr> records;
    std::vector<Node*> nodes;
    for (auto& r : PetItemList)
      if (r->PetLevel == i && r->Image_Type == pieceItem->Image_Type) records.push_back(r);
    for (auto& ref : PetObjList) {
      Node* n = ref.get();
      auto* unit = n ? n->GetComponent<RemoveGamePet>() : nullptr;
      if (unit && unit->PetItem && unit->PetItem->PetLevel == i && unit->PetItem->Image_Type == pieceItem->Image_Type)
        nodes.push_back(n);
    }
    // From here i is the level above the one just collected: the merged pet's level and the next
    // pass's search. Three level-1 pets give i = 2, PetLvMax rises to 2, and the loop runs again
    // for level 2.
    ++i;
    if (records.size() > 2 && !nodes.empty()) {
      auto merged = std::make_shared<PieceItem>();
      merged->PetLevel = i;
      merged->Image_Type = pieceItem->Image_Type;
      Node* bigger = loader_.Instantiate("removegamepet", area);
      if (!bigger) return;
      if (auto* unit = bigger->GetComponent<RemoveGamePet>()) unit->PetItem = merged;
      bigger->rect.anchoredPosition = nodes.front()->rect.anchoredPosition;
      PetItemList.push_back(merged);
      PetObjList.emplace_back(bigger);
      Engine::Current().bus().Send(RemoveGameRefreshPetLevel{records.front(), NodeRef(bigger)});
      // All the collected records leave, not just three, so four matches would still make one pet.
      for (size_t j = 0; j < records.size(); ++j) {
        std::erase(PetItemList, records[j]);
        // Nodes that no longer resolve were skipped above, so there may be fewer nodes than
        // records.
        if (j < nodes.size()) {
          Node* gone = nodes[j];
          std::erase_if(PetObjList, [gone](const NodeRef& r) { return r.get() == gone; });
          gone->Destroy();
        }
      }
      if (merged->PetLevel > PetLvMax) PetLvMax = merged->PetLevel;
    }
  } while (i <= PetLvMax);
}

}  // namespace tr
