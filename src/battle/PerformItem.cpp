/*
 * Keeps one figure in endless motion, with the movement picked once, when Start calls Move.
 * Several kinds are a single tween looping back and forth; the princess runs a coroutine that
 * interrupts a breathing tween with hops, and the pet goes from tween to tween through completion
 * callbacks. These callbacks hold plain pointers to the node and the component, so they depend on
 * OnDestroy killing the tweens.
 */
#include "battle/PerformItem.h"

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace tr {

namespace {
Random& Rng() { return Engine::Current().random(); }
}  // namespace

void PerformItem::SetProperty(std::string_view key, const nlohmann::json& value) {
  if (key != "PerformType") return;
  // A value that cannot be read leaves the type as it was, Princess by default, so the figure
  // still moves.
  if (auto type = ParsePerformType(value)) PerformType = *type;
  else Log::Warning("figure '" + (node() ? node()->name : std::string()) + "': unknown PerformType " + value.dump());
}

void PerformItem::Start() { Move(); }

void PerformItem::Move() {
  Node* self = node();
  switch (PerformType) {
    case PerformType::Princess: routine_ = StartRoutine(self, PrencessJump()); break;
    case PerformType::Princess_Cry:
      // The first turn goes to -10 degrees, so that the endless loop after it swings from -10 to
      // 10 and not from the rest position to one side.
      DORotate(self, {0, 0, -10}, 0.5f)->OnComplete([self] { DORotate(self, {0, 0, 10}, 0.5f)->SetLoops(-1, LoopType::Yoyo); });
      break;
    case PerformType::Boss: DOScale(self, 0.8f, 3)->SetLoops(-1, LoopType::Yoyo); break;
    case PerformType::Pet: PetMove(); break;
    case PerformType::Brid: {
      float offset = Rng().Range(20.f, 55.f);
      float duration = Rng().Range(2.f, 4.f);
      Vec2 p = self->rect.anchoredPosition;
      DOAnchorPos(self, {p.x, p.y + offset}, duration)->SetLoops(-1, LoopType::Yoyo);
      break;
    }
    case PerformType::BattleBoss: DOScale(self, 0.9f, 2)->SetLoops(-1, LoopType::Yoyo); break;
    case PerformType::BattlePet: {
      float height = Rng().Range(20.f, 40.f);
      int count = Rng().Range(3, 7);
      float duration = Rng().Range(4.f, 5.f);
      DOJumpAnchorPos(self, self->rect.anchoredPosition, height, count, duration)->SetLoops(-1, LoopType::Yoyo);
      break;
    }
  }
}

Routine PerformItem::PrencessJump() {
  Node* self = node();
  TweenHandle breath = DOScale(self, 0.8f, 1.2f);
  breath->SetLoops(-1, LoopType::Yoyo);
  for (;;) {
    // The hops run while the next wait is already counting: at most 4 hops make 8 legs of 0.2 s,
    // 1.6 s in all, less than the shortest wait of 2 s. So the figure is back in place before its
    // position is read again.
    co_await WaitSeconds{Rng().Range(2.f, 15.f)};
    breath->Pause();
    int hops = Rng().Range(1, 5);
    float height = Rng().Range(20.f, 55.f);
    Vec2 p = self->rect.anchoredPosition;
    // Up and down n times: an even number of yoyo legs ends where the series began.
    DOAnchorPos(self, {p.x, p.y + height}, 0.2f)->SetLoops(2 * hops, LoopType::Yoyo)->OnComplete([breath] { breath->Play(); });
  }
}

void PerformItem::PetMove() {
  Node* self = node();
  Vec2 target{static_cast<float>(Rng().Range(-330, 330)), 0};
  target.y = static_cast<float>(Rng().Range(-150, 150));
  float pause = Rng().Range(0.5f, 6.f);
  // The waiting tween shifts the pet by 0.01, which does not add up over the rounds, since each
  // jump ends on an absolute target.
  Vec2 p = self->rect.anchoredPosition;
  DORotate(self, target.x > p.x ? Vec3{0, 180, 0} : Vec3{0, 0, 0}, 0.3f);
  // A tween that only waits: the pause before the jump.
  Tweener = DOAnchorPos(self, {p.x + 0.01f, p.y + 0.01f}, pause);
  Tweener->OnComplete([this, self, target] {
    float height = Rng().Range(20.f, 40.f);
    int count = Rng().Range(3, 7);
    float duration = Rng().Range(4.f, 5.f);
    DOJumpAnchorPos(self, target, height, count, duration)->OnComplete([this] { PetMove(); });
  });
}

void PerformItem::OnDestroy() {
  // Left running, the routine could wake and start a new hop after the tweens were killed.
  routine_.Stop();
  // The node lives on until the end of this frame; no tween may finish on it meanwhile.
  Engine::Current().tweens().KillAll(node());
}

}  // namespace tr
