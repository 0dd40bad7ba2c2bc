/*
 * Keeps the sounding one-shots packed at the front of a fixed array, oldest first, and times them
 * itself; the device is only told what to sound. PlayOneShot fills the next slot, Advance moves
 * each position on by real time times pitch, and End takes a slot out, whether its clip finished,
 * was pushed out or was stopped. A slot with a negative voice is unheard but runs its full time
 * all the same. The system pointer turns null when the system is destroyed first, so calls through
 * it after construction check it.
 */
#include "runtime/audio/AudioChannel.h"

#include <algorithm>
#include <cmath>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Trace.h"

namespace rf {

AudioChannel::AudioChannel(AudioSystem& system, std::string name) : system_(&system), name_(std::move(name)) {
  system_->Join(this);
}

AudioChannel::~AudioChannel() {
  Stop();
  if (system_) system_->Leave(this);
}

float AudioChannel::EffectivePitch() const { return std::max(pitch_, kMinPitch); }

void AudioChannel::SetPitch(float pitch) {
  if (std::isnan(pitch)) return;
  pitch_ = pitch;
  if (!system_) return;
  for (int i = 0; i < count_; ++i)
    if (shots_[i].voice >= 0) system_->Device().SetVoicePitch(shots_[i].voice, EffectivePitch());
}

void AudioChannel::SetVolume(float volume) {
  if (std::isnan(volume)) return;
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyGain();
}

void AudioChannel::SetBus(AudioBus bus) {
  bus_ = bus;
  ApplyGain();
}

float AudioChannel::Gain() const { return volume_ * (system_ ? system_->BusVolume(bus_) : 1.0f); }

void AudioChannel::ApplyGain() {
  if (!system_) return;
  const float gain = Gain();
  for (int i = 0; i < count_; ++i)
    if (shots_[i].voice >= 0) system_->Device().SetVoiceGain(shots_[i].voice, gain);
}

void AudioChannel::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, std::string_view category) {
  if (Trace::Enabled()) {
    // Rounded so traces compare cleanly: pitches are set in hundredths.
    const double pitch = std::round(static_cast<double>(pitch_) * 1000.0) / 1000.0;
    Trace::Emit("sound", {{"category", category},
                          {"source", name_},
                          {"pitch", pitch},
                          {"clip", clip ? clip->Name() : std::string()}});
  }
  // The trace above has by now recorded this play even if nothing sounds, with an empty clip name
  // when there is no clip.
  if (!clip || clip->Length() <= 0) return;
  if (count_ == kMaxOneShots) {
    // Saturated: the one-shot closest to its end makes room.
    int nearest = 0;
    for (int i = 1; i < count_; ++i)
      if (shots_[i].clip->Length() - shots_[i].position < shots_[nearest].clip->Length() - shots_[nearest].position)
        nearest = i;
    End(nearest);
  }
  OneShot& s = shots_[count_++];
  s.clip = clip;
  s.position = 0;
  s.voice = system_ ? system_->Device().StartVoice(clip, EffectivePitch(), Gain()) : AudioDevice::kNoVoice;
}

double AudioChannel::RemainingSeconds() const {
  double longest = 0;
  for (int i = 0; i < count_; ++i) longest = std::max(longest, shots_[i].clip->Length() - shots_[i].position);
  // Positions count clip seconds, so 3 s left at pitch 1.5 last 2 s of real time; the pitch floor
  // rules out a division by zero.
  return longest / EffectivePitch();
}

void AudioChannel::Stop() {
  while (count_ > 0) End(count_ - 1);
}

void AudioChannel::Advance(double realSeconds) {
  if (realSeconds <= 0 || count_ == 0) return;
  const double step = realSeconds * EffectivePitch();
  // A tiny allowance so a clip of exactly k frames' length ends on the k-th frame despite
  // rounding in the sum of frame times.
  constexpr double kSlack = 1e-9;
  // Backwards, because End moves the later slots down by one: those have already been advanced, so
  // none is skipped or advanced twice.
  for (int i = count_ - 1; i >= 0; --i) {
    shots_[i].position += step;
    if (shots_[i].position + kSlack >= shots_[i].clip->Length()) End(i);
  }
}

void AudioChannel::End(int index) {
  OneShot& s = shots_[index];
  if (system_ && s.voice >= 0) system_->Device().StopVoice(s.voice);
  // Keep the order of the others: the oldest stays first.
  for (int i = index; i + 1 < count_; ++i) shots_[i] = std::move(shots_[i + 1]);
  --count_;
  // Slots past the count hold no clip, so the channel does not keep a finished one in memory.
  shots_[count_].clip.reset();
  shots_[count_].voice = AudioDevice::kNoVoice;
}

}  // namespace rf
