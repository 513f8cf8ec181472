#include "screens/BossHpLabel.h"

#include <algorithm>
#include <cmath>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr {

namespace {
// Tenths, rounded up; a float that is a whole number of tenths up to rounding noise
// (0.3f * 10 = 3.0000001) counts as that number.
long long Tenths(float v) {
  if (!(v > 0)) return 0;
  const double t = static_cast<double>(v) * 10;
  const double r = std::round(t);
  return static_cast<long long>(std::fabs(t - r) < 1e-6 * std::max(1.0, t) ? r : std::ceil(t));
}

std::string Tenth(long long tenths) {
  std::string s = std::to_string(tenths / 10);
  if (tenths % 10) s += "." + std::to_string(tenths % 10);
  return s;
}
}  // namespace

std::string BossHpLabel::Format(float hp, float maxHp) {
  if (!(maxHp > 0)) return "";
  return Tenth(Tenths(hp)) + " / " + Tenth(Tenths(maxHp));
}

void BossHpLabel::Start() {
  // Every change of the boss's hit points is announced: the label follows in the same frame.
  Engine::Current().bus().Subscribe<BossHpChange>(node(), [this](const BossHpChange&) { Show(); });
  Show();
}

void BossHpLabel::Show() {
  auto* label = node()->GetComponent<Text>();
  if (!label || !RemoveGameManager::Exists()) return;
  Node* boss = RemoveGameManager::Instance()->Boss.get();
  auto* unit = boss ? boss->GetComponent<RemoveGamePet>() : nullptr;
  const float hp = unit ? unit->Hp : 0, maxHp = unit ? unit->MaxHp : 0;
  std::string text = unit ? Format(hp, maxHp) : "";
  if (text != label->text) label->text = std::move(text);
}

}  // namespace tr
