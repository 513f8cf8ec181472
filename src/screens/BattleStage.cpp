#include "screens/BattleStage.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "battle/EffectController.h"
#include "core/RemoveGameManager.h"
#include "data/GameLevels.h"

namespace tr {

namespace {
float Num(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

void ReadLayout(const nlohmann::json& j, BattleStage::Layout& l) {
  if (!j.is_object()) return;
  if (auto a = j.find("arena"); a != j.end() && a->is_array() && a->size() == 2 && (*a)[0].is_number() && (*a)[1].is_number()) {
    l.arenaY = (*a)[0].get<float>();
    l.arenaHeight = (*a)[1].get<float>();
  }
  l.groupY = Num(j, "group", l.groupY);
  l.scale = Num(j, "scale", l.scale);
  l.bossSize = Num(j, "boss", l.bossSize);
}

BattleStage::Layout Mix(const BattleStage::Layout& a, const BattleStage::Layout& b, float t) {
  return {Lerp(a.arenaY, b.arenaY, t), Lerp(a.arenaHeight, b.arenaHeight, t), Lerp(a.groupY, b.groupY, t),
          Lerp(a.scale, b.scale, t), Lerp(a.bossSize, b.bossSize, t)};
}

// Every tile still on the board or the hard stacks is locked: nothing there can be played again.
bool BoardIsDead(const RemoveGameManager& gm) {
  if (gm.PieceItemList.empty() && gm.HardItemList.empty()) return false;
  for (const auto* list : {&gm.PieceItemList, &gm.HardItemList})
    for (const auto& r : *list)
      if (r->CanOnClick) return false;
  return true;
}
}  // namespace

void BattleStage::SetProperty(std::string_view key, const nlohmann::json& value) {
  if (key == "puzzle") ReadLayout(value, puzzle);
  else if (key == "battle") ReadLayout(value, battle);
  else if (key == "seconds" && value.is_number()) seconds = std::max(0.f, value.get<float>());
}

void BattleStage::Awake() {
  Node* screen = node()->parent();
  if (!screen) return;
  battleArea_ = screen->Find("BattleArea");
  effectArea_ = screen->Find("EffectArea");
  boss_ = screen->Find("Boss");
  bossShadow_ = screen->Find("Boss_Shadow");
  mainArea_ = screen->Find("MainArea");
  hardArea_ = screen->Find("HardArea");
  if (Node* area = battleArea_.get())
    if (Node* boss = boss_.get()) bossAbove_ = boss->rect.anchoredPosition.y - area->rect.anchoredPosition.y;
  if (Node* boss = boss_.get())
    if (Node* shadow = bossShadow_.get(); shadow && boss->rect.sizeDelta.y > 0) {
      shadowBelow_ = (boss->rect.anchoredPosition.y - shadow->rect.anchoredPosition.y) / boss->rect.sizeDelta.y;
      shadowSize_ = shadow->rect.sizeDelta * (1 / boss->rect.sizeDelta.y);
    }
  Apply(0);
}

void BattleStage::Update(float dt) {
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  // From the battle's first frame until the next game start (the result screens lie over the
  // arena as the battle left it); but a beaten boss that leads on to the next level, whose board
  // is dealt half a second later: the arena is back above the board by then.
  const bool toNextLevel = gm->bossDie && GameLevels::LeadsOn(gm->GameLevel);
  // A battle without a pet is lost before it begins: no arena, the swept board stays in sight.
  const bool inBattle =
      gm->RemoveGamePetState != RemoveGamePetState::Common && !toNextLevel && !gm->battleWithoutPets();
  const float target = inBattle ? 1.f : 0.f;
  const float step = seconds > 0 ? dt / seconds : 1.f;
  progress_ = progress_ < target ? std::min(target, progress_ + step) : std::max(target, progress_ - step);
  const float eased = progress_ * progress_ * (3 - 2 * progress_);
  if (eased != applied_) Apply(eased);
  HideDeadBoard(gm->RemoveGamePetState != RemoveGamePetState::Common && BoardIsDead(*gm));
}

void BattleStage::Apply(float eased) {
  applied_ = eased;
  const Layout l = Mix(puzzle, battle, eased);
  Node* self = node();
  self->rect.anchoredPosition.y = l.arenaY;
  self->rect.sizeDelta.y = l.arenaHeight;

  // What lies in the effect overlay stays where it is on the screen (a tile's puff), but for the
  // energy of a merge, which flies to a spot of the battle area and must move with it.
  std::vector<std::pair<Node*, Vec2>> pinned;
  if (Node* fx = effectArea_.get())
    for (auto& c : fx->children()) {
      auto* effect = c->GetComponent<EffectController>();
      if (!effect || effect->EffectType != RemoveGameEffectType::Energy) pinned.emplace_back(c.get(), c->WorldPosition());
    }
  for (Node* area : {battleArea_.get(), effectArea_.get()})
    if (area) {
      area->rect.anchoredPosition.y = l.groupY;
      area->rect.localScale = {l.scale, l.scale, l.scale};
    }
  for (auto& [n, at] : pinned) n->SetWorldPosition(at);

  if (Node* boss = boss_.get()) {
    boss->rect.anchoredPosition.y = l.groupY + bossAbove_;
    boss->rect.sizeDelta = {l.bossSize, l.bossSize};
    // The shadow keeps its place under the boss's feet and its size to the boss's.
    if (Node* shadow = bossShadow_.get()) {
      shadow->rect.anchoredPosition.y = boss->rect.anchoredPosition.y - shadowBelow_ * l.bossSize;
      shadow->rect.sizeDelta = shadowSize_ * l.bossSize;
    }
  }
}

void BattleStage::HideDeadBoard(bool hide) {
  if (hide == hidden_) return;
  hidden_ = hide;
  for (Node* area : {mainArea_.get(), hardArea_.get()})
    if (area) area->SetCulled(hide);
}

}  // namespace tr
