#pragma once
// Reads RIFF/WAVE files holding uncompressed PCM: 8-bit (unsigned) or 16-bit (signed),
// mono or stereo, at 1,000 to 192,000 Hz, up to five minutes long. Every size and offset in
// the file is checked against the bytes there are, so any bytes at all can be handed over.
#include <cstdint>
#include <span>

#include "runtime/audio/PcmSound.h"

namespace rf {

// Sample rates outside this range are refused (Hz).
constexpr uint32_t kMinWavRate = 1000;
constexpr uint32_t kMaxWavRate = 192000;
// Longer sounds are refused before anything is allocated for them (seconds).
constexpr uint32_t kMaxWavSeconds = 300;

// Decodes a whole WAV file held in memory. A trailing partial frame is dropped.
PcmResult ReadWav(std::span<const uint8_t> bytes);

}  // namespace rf
