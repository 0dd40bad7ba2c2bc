#pragma once
// The sound output behind the audio system. The system keeps the playing state of every
// source itself (so the game behaves the same with or without sound); a device only turns
// that state into sound. Two backends: OpenAL when a device opens, and a null one for
// headless runs, tests and machines without sound.
#include <memory>
#include <string_view>

namespace rf {

class AudioClip;

class AudioDevice {
 public:
  // Returned when the device has no voice left; the sound is then simply not heard.
  static constexpr int kNoVoice = -1;

  virtual ~AudioDevice() = default;
  // "openal" or "null".
  virtual std::string_view Name() const = 0;
  // Starts one playing of a clip; returns a voice id or kNoVoice. The device keeps the clip
  // alive while it plays.
  virtual int StartVoice(const std::shared_ptr<const AudioClip>& clip, float pitch, float gain) = 0;
  // Changes the speed (and so the pitch) of a playing voice; stale ids are ignored.
  virtual void SetVoicePitch(int voice, float pitch) = 0;
  // Changes the loudness (0..1) of a playing voice; stale ids are ignored.
  virtual void SetVoiceGain(int voice, float gain) = 0;
  // Silences a voice; stale ids are ignored.
  virtual void StopVoice(int voice) = 0;
  // The loudness of everything, 0..1.
  virtual void SetMasterGain(float gain) = 0;
  // Once per frame: reclaims finished voices and unused sample buffers.
  virtual void Update() = 0;
};

// A device that plays nothing.
std::unique_ptr<AudioDevice> MakeNullAudioDevice();
// The default OpenAL output device, or null when none opens.
std::unique_ptr<AudioDevice> OpenOpenAlDevice();

}  // namespace rf
