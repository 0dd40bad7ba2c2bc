#pragma once
// Reads Ogg Vorbis files (mono or stereo).
#include <cstdint>
#include <span>

#include "runtime/audio/PcmSound.h"

namespace rf {

// Decodes a whole Ogg Vorbis file held in memory.
PcmResult ReadOgg(std::span<const uint8_t> bytes);

}  // namespace rf
