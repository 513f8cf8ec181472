// Short sound effects from the built-in synthesiser: taps, landings, triples and their pop,
// blocked taps, the full tray's warning, summons, merges, shots, hits, deaths, level-ups, the
// fanfare of a beaten boss, win, lose and button clicks. They have their own switch, apart from
// the music's: a setting of this computer kept with the window's (Settings.json), never in the
// progress record. Rendered once at start-up so playing never delays a frame; a burst of the same
// effect within a few frames plays once. The answers to the player's actions duck the music while
// they sound.
#pragma once
#include <string_view>

#include "platform/Component.h"

namespace tr {

class SoundEffects : public Component {
 public:
  // Plays the effect `name` (assets/music/sfx_<name>.json) now, if sound is on.
  static void Play(std::string_view name);
  // The sound-effects switch; setting it saves it at once.
  static bool Enabled();
  static void SetEnabled(bool on);

  void Awake() override;
};

}  // namespace tr
