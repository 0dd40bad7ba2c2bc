/*
 * Puts a channel behind a component: the public fields hold the authored values, and the channel
 * does the playing. Fields can be changed directly, so Sync copies them to the channel on creation
 * and before each play, while the setters write both sides at once. Disabling the source stops its
 * sounds.
 */
#include "runtime/audio/AudioSource.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Object.h"

namespace rf {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("pitch", &AudioSource::pitch)
      .Field("volume", &AudioSource::volume)
      .Field("playOnStart", &AudioSource::playOnStart)
      .Field("bus", &AudioSource::bus);
  t.Method("Play", &AudioSource::Play).Method("Stop", &AudioSource::Stop);
}

AudioSource::AudioSource() : channel_(Audio()) {}

AudioSource::~AudioSource() = default;

void AudioSource::OnCreate() {
  const auto sources = object().GetComponents<AudioSource>();
  std::string name = object().name;
  // With two sources on an object named "Door" they become "Door#0" and "Door#1"; a single one
  // stays "Door".
  if (sources.size() > 1)
    for (size_t i = 0; i < sources.size(); ++i)
      if (sources[i] == this) name += "#" + std::to_string(i);
  channel_.SetName(std::move(name));
  Sync();
}

void AudioSource::OnStart() {
  if (playOnStart) Play();
}

void AudioSource::OnDisable() { channel_.Stop(); }

void AudioSource::Sync() {
  // Setting any of these also reaches the voices already playing, so unchanged values are skipped.
  if (channel_.Pitch() != pitch) channel_.SetPitch(pitch);
  if (channel_.Volume() != volume) channel_.SetVolume(volume);
  if (channel_.Bus() != bus) channel_.SetBus(bus);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, std::string_view category) {
  if (!IsActiveAndEnabled()) return;
  Sync();
  channel_.PlayOneShot(oneShot, category);
}

void AudioSource::Play() { PlayOneShot(clip); }

void AudioSource::Stop() { channel_.Stop(); }

void AudioSource::SetPitch(float value) {
  pitch = value;
  channel_.SetPitch(value);
}

void AudioSource::SetVolume(float value) {
  volume = value;
  channel_.SetVolume(value);
}

}  // namespace rf
