#pragma once
// Decoded sound as the readers hand it over.
#include <cstdint>
#include <string>
#include <vector>

namespace rf {

// Interleaved signed 16-bit samples at a sample rate.
struct PcmSound {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // frames × channels values
};

// The outcome of decoding: a sound, or an error saying what is wrong with the bytes.
struct PcmResult {
  PcmSound sound;
  std::string error;  // empty on success
  explicit operator bool() const { return error.empty(); }
};

}  // namespace rf
