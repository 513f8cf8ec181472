#include "sound/SoundEffects.h"

#include <map>
#include <string>

#include "data/DesktopSettings.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr {

namespace {
// The mix: each effect's volume, and whether it ducks the music while it sounds. The answers to
// the player's own actions are loudest and duck, so that each is heard clearly over the tune
// (with headroom left for a triple's sounds on top of each other); the battle's many shots and
// hits stay as they were and never duck (the music would pump all fight long).
struct Effect {
  const char* name;
  float volume;
  bool ducks;
};
constexpr Effect kEffects[] = {
    {"tap", 0.4f, true},       {"land", 0.45f, true},   {"triple", 0.4f, true},      {"pop", 0.4f, true},
    {"blocked", 0.36f, true},  {"full", 0.5f, true},    {"heartbeat", 0.32f, false}, {"merge", 0.4f, true},
    {"win", 0.7f, true},       {"lose", 0.7f, true},    {"fanfare", 0.7f, true},     {"summon", 0.32f, false},
    {"levelup", 0.6f, false},  {"shot", 0.5f, false},   {"hit", 0.5f, false},        {"death", 0.5f, false},
    {"click", 0.5f, false},    {"undo", 0.55f, true},   {"remove", 0.55f, true},     {"shuffle", 0.55f, true},
};
constexpr float kDuckLevel = 0.5f;  // -6 dB under a ducking effect
constexpr uint64_t kMinGapFrames = 4;  // a volley of shots sounds as one

const Effect* Find(std::string_view name) {
  for (const Effect& e : kEffects)
    if (name == e.name) return &e;
  return nullptr;
}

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
  auto clip = e->resources().LoadAudio("sfx_" + std::string(name));
  if (!clip) return;
  clip->Synthesise();  // a device set after start-up finds the effects still unmade
  const Effect* fx = Find(name);
  e->audioDevice()->PlaySound(clip, fx ? fx->volume : 0.5f);
  if (fx && fx->ducks) e->audioDevice()->DuckMusic(kDuckLevel, clip->Seconds());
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
  // The frames played at belong to the engine before, whose clock started at 0 too.
  LastPlayed().clear();
  // Render every effect now, so the first one played costs nothing.
  if (Engine::Current().audioDevice())
    for (const Effect& fx : kEffects)
      if (auto clip = Engine::Current().resources().LoadAudio(std::string("sfx_") + fx.name)) clip->Synthesise();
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
