#include "screens/UnitHealthBars.h"

#include <algorithm>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr {

namespace {
constexpr Color kHealthy{0.38f, 0.83f, 0.35f, 1};
constexpr Color kHurt{1.0f, 0.76f, 0.23f, 1};
constexpr Color kDying{1.0f, 0.31f, 0.31f, 1};
// Below the pet's feet: its ring reaches 75 units below its centre at size 1.
constexpr float kFeet = 75;
constexpr float kGap = 9;
}  // namespace

UnitHealthBars::Bar* UnitHealthBars::Find(const Node* pet) {
  for (auto& b : bars_)
    if (b.pet.get() == pet) return &b;
  return nullptr;
}

Node* UnitHealthBars::BarOf(const Node* pet) const {
  for (auto& b : bars_)
    if (b.pet.get() == pet) return b.node.get();
  return nullptr;
}

void UnitHealthBars::Clear() {
  for (auto& b : bars_)
    if (Node* n = b.node.get()) n->Destroy();
  bars_.clear();
}

void UnitHealthBars::Start() {
  // The fight is over in the frame its end is announced, whatever still stands.
  Engine::Current().bus().Subscribe<RemoveGameOverAttack>(node(), [this](const RemoveGameOverAttack&) { Clear(); });
}

void UnitHealthBars::Update(float) {
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  if (gm->RemoveGamePetState != RemoveGamePetState::Battle || gm->battleDecided()) {
    if (!bars_.empty()) Clear();
    return;
  }
  Node* area = gm->BattleArea.get();
  const float areaScale = area ? area->rect.localScale.y : 1;
  for (auto& b : bars_) b.pet = b.pet.get() && !b.pet->IsDestroyPending() ? b.pet : NodeRef();
  for (const NodeRef& ref : gm->PetObjList) {
    Node* pet = ref.get();
    auto* unit = pet ? pet->GetComponent<RemoveGamePet>() : nullptr;
    // A pet still in its summon effect shows nothing yet.
    if (!unit || pet->IsDestroyPending() || !unit->Pet_Image || !unit->Pet_Image->enabled || unit->Lv <= 0) continue;
    Bar* bar = Find(pet);
    if (!bar) {
      Node* n = loader_.Instantiate("unithpbar", node());
      if (!n) continue;
      Bar made{pet, n, n->GetComponent<Slider>(), nullptr};
      if (Node* f = n->Find("Fill")) made.fill = f->GetComponent<Image>();
      bars_.push_back(made);
      bar = &bars_.back();
    }
    const float fraction = std::clamp(unit->Hp / static_cast<float>(unit->Lv), 0.f, 1.f);
    if (bar->slider) bar->slider->SetValue(fraction);
    if (bar->fill) bar->fill->color = fraction > 0.5f ? kHealthy : fraction > 0.25f ? kHurt : kDying;
    const float below = (kFeet * RemoveGamePet::SizeOf(unit->Lv) + kGap) * areaScale;
    const Vec2 at = pet->WorldPosition();
    if (Node* n = bar->node.get()) n->SetWorldPosition({at.x, at.y - below});
  }
  // Bars of pets that died (or were never shown) go.
  std::erase_if(bars_, [](Bar& b) {
    if (b.pet) return false;
    if (Node* n = b.node.get()) n->Destroy();
    return true;
  });
}

}  // namespace tr
