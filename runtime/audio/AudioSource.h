#pragma once
// The audio source component: plays clips once each over whatever it is playing, at its pitch,
// and says whether it is still playing. Several on one object make a pool (see AudioPool.h).
#include <memory>
#include <string_view>

#include "runtime/audio/AudioChannel.h"
#include "runtime/core/Reflect.h"

namespace rf {

class AudioClip;

template <>
struct EnumNames<AudioBus> {
  static constexpr std::pair<const char*, AudioBus> values[] = {{"Effects", AudioBus::Effects},
                                                                {"Music", AudioBus::Music}};
};

class AudioSource : public Component {
  RF_COMPONENT(AudioSource)
 public:
  // Authored: the source's own clip (for Play), its pitch and loudness, and whether it plays
  // its clip on its first frame. Changing pitch or volume here applies from the next play.
  std::shared_ptr<const AudioClip> clip;
  float pitch = 1;
  float volume = 1;
  bool playOnStart = false;
  AudioBus bus = AudioBus::Effects;  // the volume group it plays through ("Music" for music)

  static void Describe(TypeBuilder<AudioSource>& t);

  AudioSource();
  ~AudioSource() override;

  // Plays a clip once over whatever plays; `category` names the kind of sound in the trace.
  // Nothing plays while the source is disabled or its object inactive. No allocation.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, std::string_view category = {});
  // Plays the source's own clip once.
  void Play();
  // Silences everything the source plays.
  void Stop();
  // True while any of its sounds still plays.
  bool IsPlaying() const { return channel_.IsPlaying(); }

  float Pitch() const { return pitch; }
  // Sets the pitch, also of the sounds still playing.
  void SetPitch(float value);
  // Sets the loudness (0..1), also of the sounds still playing.
  void SetVolume(float value);

  // The name its plays carry in the trace: the object's name, with "#i" (its place among the
  // object's sources) when the object has several.
  const std::string& SourceName() const { return channel_.Name(); }
  void SetSourceName(std::string name) { channel_.SetName(std::move(name)); }

  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  void Sync();
  AudioChannel channel_;
};

}  // namespace rf
