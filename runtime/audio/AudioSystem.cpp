/*
 * Owns the output device and keeps a plain list of the channels, which join and leave by
 * themselves as they are built and destroyed. Each update first advances the channels, which may
 * stop voices, and then lets the device tidy up. The master volume is applied by the device, the
 * bus volumes through each channel's own gain.
 */
#include "runtime/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/audio/AudioChannel.h"
#include "runtime/core/Log.h"

namespace rf {

AudioSystem::AudioSystem() : device_(MakeNullAudioDevice()) {}

AudioSystem::~AudioSystem() {
  for (AudioChannel* c : channels_) {
    // Stopped while the device still exists; the cleared pointer then keeps a channel that
    // outlives the system from calling back into it.
    c->Stop();
    c->system_ = nullptr;
  }
}

bool AudioSystem::OpenDevice() {
  auto device = OpenOpenAlDevice();
  if (!device) {
    Log("audio: no sound device; sounds are kept silent");
    UseDevice(nullptr);
    return false;
  }
  UseDevice(std::move(device));
  return true;
}

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
  // Sounds already playing stay playing in the bookkeeping, unheard on the new device.
  for (AudioChannel* c : channels_)
    for (int i = 0; i < c->count_; ++i) {
      // Voice ids belong to the old device, so they are stopped there and forgotten before it is
      // replaced.
      if (c->shots_[i].voice >= 0) device_->StopVoice(c->shots_[i].voice);
      c->shots_[i].voice = AudioDevice::kNoVoice;
    }
  device_ = device ? std::move(device) : MakeNullAudioDevice();
  device_->SetMasterGain(masterVolume_);
}

void AudioSystem::SetMasterVolume(float volume) {
  if (std::isnan(volume)) return;
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  device_->SetMasterGain(masterVolume_);
}

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
  if (std::isnan(volume)) return;
  busVolume_[static_cast<int>(bus)] = std::clamp(volume, 0.0f, 1.0f);
  for (AudioChannel* c : channels_)
    if (c->Bus() == bus) c->ApplyGain();
}

void AudioSystem::Update(double realSeconds) {
  for (AudioChannel* c : channels_) c->Advance(realSeconds);
  device_->Update();
}

void AudioSystem::Join(AudioChannel* channel) { channels_.push_back(channel); }

void AudioSystem::Leave(AudioChannel* channel) { std::erase(channels_, channel); }

AudioSystem& Audio() {
  static AudioSystem system;
  return system;
}

}  // namespace rf
