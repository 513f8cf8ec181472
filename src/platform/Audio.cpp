/*
 * Keeps the clip, volume and playing state itself and forwards them to a device if one is set.
 */
#include "platform/Audio.h"

#include <algorithm>

namespace tr {

void MusicSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // A different clip stops the music until Play is called again.
  if (clip_ != clip && playing_) Stop();
  clip_ = std::move(clip);
}

void MusicSource::Play() {
  playing_ = clip_ != nullptr;
  if (device_ && clip_) device_->PlayMusic(clip_, volume_);
}

void MusicSource::Stop() {
  playing_ = false;
  if (device_) device_->StopMusic();
}

void MusicSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.f, 1.f);
  if (device_) device_->SetMusicVolume(volume_);
}

}  // namespace tr
