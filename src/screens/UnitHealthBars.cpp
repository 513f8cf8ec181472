#include "screens/UnitHealthBars.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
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
// Between two bars of a pile.
constexpr float kStackGap = 4;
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
  StackPiles();
}

void UnitHealthBars::StackPiles() {
  // Pets the rules put close together would show their bars over each other: the bars of a pile
  // (bars that would touch, and those touching them) stand in one column instead, at the pile's
  // middle, one under another in the order their pets stand from the top, beginning where the
  // topmost one would stand. Only the bars move; the pets stay where the rules put them.
  struct Placed {
    Node* node;
    Vec2 at;
    int pile;
  };
  std::vector<Placed> bars;
  for (const Bar& b : bars_.marks())
    if (Node* n = b.node.get()) bars.push_back({n, n->rect.anchoredPosition, static_cast<int>(bars.size())});
  if (bars.size() < 2) return;
  const Vec2 size = bars.front().node->rect.sizeDelta;
  const float stepY = size.y + kStackGap;
  auto touch = [&](const Placed& a, const Placed& b) {
    return std::fabs(a.at.x - b.at.x) < size.x + kStackGap && std::fabs(a.at.y - b.at.y) < stepY;
  };
  // Piles: joined through any pair that touches.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto& a : bars)
      for (auto& b : bars)
        if (a.pile != b.pile && touch(a, b)) {
          const int from = std::max(a.pile, b.pile), to = std::min(a.pile, b.pile);
          for (auto& c : bars)
            if (c.pile == from) c.pile = to;
          merged = true;
        }
  }
  std::stable_sort(bars.begin(), bars.end(), [](const Placed& a, const Placed& b) { return a.at.y > b.at.y; });
  std::vector<int> laid;
  for (const Placed& first : bars) {
    if (std::find(laid.begin(), laid.end(), first.pile) != laid.end()) continue;
    laid.push_back(first.pile);
    float sumX = 0;
    int count = 0;
    for (const Placed& p : bars)
      if (p.pile == first.pile) sumX += p.at.x, ++count;
    if (count < 2) continue;
    int row = 0;
    for (const Placed& p : bars)
      if (p.pile == first.pile) p.node->rect.anchoredPosition = {sumX / static_cast<float>(count), first.at.y - stepY * static_cast<float>(row++)};
  }
}

}  // namespace tr
