/*
 * Decodes a whole Ogg Vorbis file in one library call and copies the samples into a PcmResult,
 * giving each failure an error text.
 */
#include "runtime/audio/OggReader.h"

#include <climits>
#include <cstdlib>

// The decoder itself is compiled once, in StbVorbis.c.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace rf {

PcmResult ReadOgg(std::span<const uint8_t> bytes) {
  PcmResult r;
  // The decoder takes the length as an int, so a larger size is refused before the cast.
  if (bytes.size() < 4 || bytes.size() > static_cast<size_t>(INT_MAX)) {
    r.error = "not an Ogg Vorbis file";
    return r;
  }
  int channels = 0, rate = 0;
  short* out = nullptr;
  const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels,
                                              &rate, &out);
  if (frames < 0 || !out) {
    std::free(out);
    r.error = "not a readable Ogg Vorbis file";
    return r;
  }
  if (channels != 1 && channels != 2) {
    std::free(out);
    r.error = std::to_string(channels) + " channels (only mono or stereo)";
    return r;
  }
  r.sound.sampleRate = rate;
  r.sound.channels = channels;
  // The decoder counts samples per channel, so 1000 stereo frames copy 2000 values.
  r.sound.samples.assign(out, out + static_cast<size_t>(frames) * channels);
  std::free(out);
  return r;
}

}  // namespace rf
