#pragma once
// A sound clip: decoded samples held in memory, shared by every source that plays it.
// Clips are authored content: immutable once loaded.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/audio/PcmSound.h"

namespace rf {

class AudioClip;

// The outcome of loading a clip: the clip, or an error naming the file and the fault.
struct ClipResult {
  std::shared_ptr<const AudioClip> clip;
  std::string error;  // empty on success
  explicit operator bool() const { return clip != nullptr; }
};

class AudioClip {
 public:
  // Files larger than this are refused unread (bytes).
  static constexpr uintmax_t kMaxFileBytes = uintmax_t{64} << 20;

  // Reads a WAV file (known by its first bytes, not its extension; anything else is refused as
  // an unsupported format). The clip is named `name` (its content path, say), or the file path
  // when none is given.
  static ClipResult Load(const std::string& path, std::string name = {});
  // Decodes WAV bytes; `name` labels the clip and any error.
  static ClipResult Decode(std::span<const uint8_t> bytes, std::string name);
  // A silent clip of a given length, for tests and headless stand-ins.
  static std::shared_ptr<const AudioClip> Silent(std::string name, double seconds, int sampleRate = 8000);

  AudioClip(std::string name, PcmSound sound);

  // The clip's name: its content path, or the name given when made in code.
  const std::string& Name() const { return name_; }
  int SampleRate() const { return sound_.sampleRate; }
  int Channels() const { return sound_.channels; }
  // Sample frames (one value per channel each).
  size_t FrameCount() const;
  // Playing time at pitch 1, in seconds.
  double Length() const { return length_; }
  // Interleaved signed 16-bit samples.
  std::span<const int16_t> Samples() const { return sound_.samples; }

 private:
  std::string name_;
  PcmSound sound_;
  double length_ = 0;
};

}  // namespace rf
