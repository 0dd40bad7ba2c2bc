#include "runtime/audio/AudioDevice.h"

namespace rf {
namespace {

// Plays nothing: the audio system's own bookkeeping is all a headless run needs.
class NullAudioDevice final : public AudioDevice {
 public:
  std::string_view Name() const override { return "null"; }
  int StartVoice(const std::shared_ptr<const AudioClip>&, float, float) override { return kNoVoice; }
  void SetVoicePitch(int, float) override {}
  void SetVoiceGain(int, float) override {}
  void StopVoice(int) override {}
  void SetMasterGain(float) override {}
  void Update() override {}
};

}  // namespace

std::unique_ptr<AudioDevice> MakeNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace rf
