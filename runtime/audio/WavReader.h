#pragma once
// Reads RIFF/WAVE files holding uncompressed PCM: 8-bit (unsigned) or 16-bit (signed),
// mono or stereo, at any sample rate.
#include <cstdint>
#include <span>

#include "runtime/audio/PcmSound.h"

namespace rf {

// Decodes a whole WAV file held in memory. A trailing partial frame is dropped.
PcmResult ReadWav(std::span<const uint8_t> bytes);

}  // namespace rf
