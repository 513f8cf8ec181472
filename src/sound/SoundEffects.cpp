#include "sound/SoundEffects.h"

#include <map>
#include <string>

#include "data/DesktopSettings.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr {

namespace {
constexpr const char* kNames[] = {"tap", "land", "triple", "summon", "merge", "shot", "hit", "death", "levelup", "win", "lose", "click", "fanfare"};
constexpr float kVolume = 0.5f;
constexpr uint64_t kMinGapFrames = 4;  // a volley of shots sounds as one

bool gEnabled = true;  // read from the settings when the service starts

std::map<std::string, uint64_t, std::less<>>& LastPlayed() {
  static std::map<std::string, uint64_t, std::less<>> last;
  return last;
}
}  // namespace

void SoundEffects::Play(std::string_view name) {
  Engine* e = Engine::TryCurrent();
  if (!e || !e->audioDevice()) return;
  if (!gEnabled) return;
  auto& last = LastPlayed();
  auto it = last.find(name);
  if (it != last.end() && e->frameCount() < it->second + kMinGapFrames && e->frameCount() >= it->second) return;
  last[std::string(name)] = e->frameCount();
  if (auto clip = e->resources().LoadAudio("sfx_" + std::string(name))) e->audioDevice()->PlaySound(clip, kVolume);
}

bool SoundEffects::Enabled() { return gEnabled; }

void SoundEffects::SetEnabled(bool on) {
  gEnabled = on;
  // Read again first: the window and the first-run hint keep their own entries there.
  DesktopSettings settings = DesktopSettings::Load();
  settings.soundEffects = on;
  settings.Save();
}

void SoundEffects::Awake() {
  gEnabled = DesktopSettings::Load().soundEffects;
  // Render every effect now, so the first one played costs nothing.
  if (Engine::Current().audioDevice())
    for (const char* n : kNames) Engine::Current().resources().LoadAudio(std::string("sfx_") + n);
  auto& bus = Engine::Current().bus();
  bus.Subscribe<RemoveGameMovePieceItem>(node(), [](const RemoveGameMovePieceItem&) { Play("tap"); });
  bus.Subscribe<RemoveGameRefreshPetLevel>(node(), [](const RemoveGameRefreshPetLevel&) { Play("merge"); });
  bus.Subscribe<RemoveGameLvUP>(node(), [](const RemoveGameLvUP&) { Play("levelup"); });
  bus.Subscribe<RemoveGamePetDie>(node(), [](const RemoveGamePetDie&) { Play("death"); });
  bus.Subscribe<RemoveGameGetAttack>(node(), [](const RemoveGameGetAttack& m) {
    if (m.IsBoss.get()) Play("hit");
  });
  // Every button clicks, but the tiles: they sound through the tap message.
  Button::SetClickHook([](Button*) { Play("click"); });
}

}  // namespace tr
