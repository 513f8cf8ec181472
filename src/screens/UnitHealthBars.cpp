#include "screens/UnitHealthBars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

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
  layer_.Follow(node(), gm->BattleArea.get());
  const BattleLayer& layer = layer_;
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
        if (bar.slider && bar.slider->value() != fraction) bar.slider->SetValue(fraction);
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
  auto& bars = placed_;  // kept between frames, so that a frame allocates nothing
  bars.clear();
  for (const Bar& b : bars_.marks())
    if (Node* n = b.node.get()) bars.push_back({n, n->rect.anchoredPosition, static_cast<int>(bars.size())});
  if (bars.size() < 2) return;
  const Vec2 size = bars.front().node->rect.sizeDelta;
  // Bars where they stood last frame (pets standing still, most frames): the same columns.
  if (SameBars(bars, size)) {
    for (const auto& [n, at] : laidOut_) n->rect.anchoredPosition = at;
    return;
  }
  lastBars_ = bars;
  lastSize_ = size;
  laidOut_.clear();
  const float stepY = size.y + kStackGap;
  auto touch = [&](const Placed& a, const Placed& b) {
    return std::fabs(a.at.x - b.at.x) < size.x + kStackGap && std::fabs(a.at.y - b.at.y) < stepY;
  };
  // Piles: joined through any pair that touches. Two bars once in one pile stay in one, so a
  // single look at every pair joins them all.
  for (size_t i = 0; i < bars.size(); ++i)
    for (size_t j = i + 1; j < bars.size(); ++j)
      if (bars[i].pile != bars[j].pile && touch(bars[i], bars[j])) {
        const int from = std::max(bars[i].pile, bars[j].pile), to = std::min(bars[i].pile, bars[j].pile);
        for (auto& c : bars)
          if (c.pile == from) c.pile = to;
      }
  // From the top down, bars at one height in the pet list's order (a stable insertion sort:
  // a few bars, and no buffer to allocate).
  for (size_t i = 1; i < bars.size(); ++i)
    for (size_t j = i; j > 0 && bars[j].at.y > bars[j - 1].at.y; --j) std::swap(bars[j], bars[j - 1]);
  // Per pile (a pile is named by one of its bars' places in the list): its bars, the sum of
  // their x from the top down, the height of its topmost one, and the rows laid so far.
  piles_.assign(bars.size(), Pile{});
  for (const Placed& p : bars) {
    Pile& pile = piles_[static_cast<size_t>(p.pile)];
    if (pile.count++ == 0) pile.topY = p.at.y;
    pile.sumX += p.at.x;
  }
  for (const Placed& p : bars) {
    Pile& pile = piles_[static_cast<size_t>(p.pile)];
    if (pile.count < 2) continue;
    p.node->rect.anchoredPosition = {pile.sumX / static_cast<float>(pile.count), pile.topY - stepY * static_cast<float>(pile.rows++)};
    laidOut_.emplace_back(p.node, p.node->rect.anchoredPosition);
  }
}

bool UnitHealthBars::SameBars(const std::vector<Placed>& bars, Vec2 size) const {
  // Bit for bit, as the placing would see them.
  auto same = [](Vec2 a, Vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  if (bars.size() != lastBars_.size() || !same(size, lastSize_)) return false;
  for (size_t i = 0; i < bars.size(); ++i)
    if (bars[i].node != lastBars_[i].node || !same(bars[i].at, lastBars_[i].at)) return false;
  return true;
}

}  // namespace tr
