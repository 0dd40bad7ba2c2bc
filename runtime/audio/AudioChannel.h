#pragma once
// One audio source: plays clips once each ("one-shots"), laid over whatever it is already
// playing, at the source's pitch. It is playing while any of its one-shots still sounds.
// Playing time is kept here, from each clip's length and the pitch, in real (unscaled) time,
// so a run with no sound device behaves exactly like one with sound.
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace rf {

class AudioClip;
class AudioSystem;

// The volume group a source plays through: the player sets the music and the effects apart.
enum class AudioBus { Effects, Music };

class AudioChannel {
 public:
  // One-shots one source can sound at once; a further one replaces the one nearest its end.
  static constexpr int kMaxOneShots = 16;
  // Pitch is kept above this so every sound ends.
  static constexpr float kMinPitch = 0.01f;

  // Joins `system` (which advances it each frame); `name` labels its plays in the trace.
  explicit AudioChannel(AudioSystem& system, std::string name = {});
  ~AudioChannel();
  AudioChannel(const AudioChannel&) = delete;
  AudioChannel& operator=(const AudioChannel&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Playback speed factor (1 = as recorded); also changes the one-shots still playing.
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);
  // Loudness of this source, 0..1 (its bus's volume and the master volume apply on top).
  float Volume() const { return volume_; }
  void SetVolume(float volume);
  // The volume group it plays through (effects unless set); also changes the sounds playing.
  AudioBus Bus() const { return bus_; }
  void SetBus(AudioBus bus);
  // The gain its sounds get from the device: its volume times its bus's volume.
  float Gain() const;

  // Plays `clip` once over whatever is playing. `category` names the kind of sound for the
  // trace. A null or empty clip plays nothing. No allocation.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, std::string_view category = {});
  // True while any one-shot still sounds.
  bool IsPlaying() const { return count_ > 0; }
  // One-shots sounding now.
  int OneShotCount() const { return count_; }
  // Seconds of real time until the last one-shot ends at the current pitch (0 when silent).
  double RemainingSeconds() const;
  // Silences every one-shot at once.
  void Stop();

  // Advances the one-shots by real seconds; the audio system calls it every frame.
  void Advance(double realSeconds);

 private:
  friend class AudioSystem;
  struct OneShot {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // seconds into the clip
    int voice = -1;       // the device's voice, or -1 when unheard
  };
  float EffectivePitch() const;
  void End(int index);
  // Gives the sounds still playing the current gain.
  void ApplyGain();

  AudioSystem* system_;
  std::string name_;
  float pitch_ = 1;
  float volume_ = 1;
  AudioBus bus_ = AudioBus::Effects;
  std::array<OneShot, kMaxOneShots> shots_;
  int count_ = 0;
};

}  // namespace rf
