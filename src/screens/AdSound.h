// The ad network hears whether the game makes any sound: an ad plays its own sound only when the
// music or the sound effects are on (the browser's network is told through adConfig's `sound`).
#pragma once

namespace tr {

// Tells the ad layer the game's sound as the settings have it now; when it changes and once at
// start-up (the main screen).
void TellAdsTheGameSound();

}  // namespace tr
