#include "screens/UnitHealthBars.h"

#include <algorithm>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/UI.h"
#include "screens/BattleLayer.h"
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

void UnitHealthBars::Start() {
  // The fight is over in the frame its end is announced, whatever still stands.
  Engine::Current().bus().Subscribe<RemoveGameOverAttack>(node(), [this](const RemoveGameOverAttack&) { bars_.Clear(); });
}

void UnitHealthBars::Update(float) {
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  if (gm->RemoveGamePetState != RemoveGamePetState::Battle || gm->battleDecided()) {
    if (!bars_.empty()) bars_.Clear();
    return;
  }
  const BattleLayer layer(node(), gm->BattleArea.get());
  bars_.Sync(
      gm->PetObjList, [](const RemoveGamePet& unit) { return unit.Lv > 0; },
      [this](Node*, Bar& bar) {
        Node* n = loader_.Instantiate("unithpbar", node());
        if (!n) return false;
        bar.node = n;
        bar.slider = n->GetComponent<Slider>();
        if (Node* f = n->Find("Fill")) bar.fill = f->GetComponent<Image>();
        return true;
      },
      [&layer](Node* pet, const RemoveGamePet& unit, Bar& bar) {
        const float fraction = std::clamp(unit.Hp / static_cast<float>(unit.Lv), 0.f, 1.f);
        if (bar.slider) bar.slider->SetValue(fraction);
        if (bar.fill) bar.fill->color = fraction > 0.5f ? kHealthy : fraction > 0.25f ? kHurt : kDying;
        // Under the feet of the pet's full size, so that a level-up's pulse does not move it.
        const Vec2 at = layer.At(pet);
        const float below = (kFeet * RemoveGamePet::SizeOf(unit.Lv) + kGap) * layer.scale();
        bar.node->rect.anchoredPosition = {at.x, at.y - below};
      });
}

}  // namespace tr
