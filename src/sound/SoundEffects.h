// Short sound effects from the built-in synthesiser: taps, landings, triples, summons, merges,
// shots, hits, deaths, level-ups, the fanfare of a beaten boss, win, lose and button clicks. They
// follow the saved music switch (off means silent), are rendered once at start-up so playing never
// delays a frame, and a burst of the same effect within a few frames plays once.
#pragma once
#include <string_view>

#include "platform/Component.h"

namespace tr {

class SoundEffects : public Component {
 public:
  // Plays the effect `name` (assets/music/sfx_<name>.json) now, if sound is on.
  static void Play(std::string_view name);

  void Awake() override;
};

}  // namespace tr
