#pragma once
// The game's sound: the output device, the master volume and every audio source. It starts
// silent (the null device); the app opens the sound device at start-up unless headless.
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/audio/AudioChannel.h"
#include "runtime/audio/AudioDevice.h"

namespace rf {

class AudioChannel;

class AudioSystem {
 public:
  // Starts on the null device.
  AudioSystem();
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Tries the OpenAL device; stays on (or returns to) the null device when none opens.
  // Returns true when sound will be heard.
  bool OpenDevice();
  // Uses a given device (tests); null means the null device.
  void UseDevice(std::unique_ptr<AudioDevice> device);
  // Goes back to the null device (headless).
  void CloseDevice() { UseDevice(nullptr); }
  // "openal" or "null".
  std::string_view BackendName() const { return device_->Name(); }
  AudioDevice& Device() { return *device_; }

  // Loudness of everything, 0..1; values outside are clamped, NaN is ignored.
  float MasterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);
  // Loudness of one volume group (music, effects), 0..1, under the master volume; clamped,
  // NaN ignored. Applies to the sounds already playing too.
  float BusVolume(AudioBus bus) const { return busVolume_[static_cast<int>(bus)]; }
  void SetBusVolume(AudioBus bus, float volume);

  // Advances every source by the frame's real (unscaled) seconds and ends finished one-shots.
  // Call once per frame, before the frame's handlers, so a sound started in one frame has
  // sounded for exactly the frames that followed it.
  void Update(double realSeconds);

  // Sources currently joined.
  size_t ChannelCount() const { return channels_.size(); }

 private:
  friend class AudioChannel;
  void Join(AudioChannel* channel);
  void Leave(AudioChannel* channel);

  std::unique_ptr<AudioDevice> device_;
  float masterVolume_ = 1;
  float busVolume_[2] = {1, 1};
  std::vector<AudioChannel*> channels_;
};

// The game's one audio system.
AudioSystem& Audio();

}  // namespace rf
