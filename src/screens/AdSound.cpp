/*
 * Reduces the music and effects settings to one mute flag for ads.
 */
#include "screens/AdSound.h"

#include "ads/GameAdHelper.h"
#include "screens/GameManager.h"
#include "sound/SoundEffects.h"

namespace tr {

void TellAdsTheGameSound() {
  GameData* data = GameManager::Data();
  // With null game data, music counts as off.
  const bool music = data && data->LocalData.IsOpenMusic;
  GameAdHelper::SetMuted(!music && !SoundEffects::Enabled());
}

}  // namespace tr
