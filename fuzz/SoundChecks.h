#pragma once
// What every decoded sound must satisfy, whichever format it came from.
#include "fuzz/FuzzFolder.h"
#include "runtime/audio/AudioClip.h"

namespace rf::fuzz {

// Decodes the bytes as the game's clip loader does; an accepted clip must be playable as it
// stands: a positive rate, one or two channels, whole frames and a finite length.
inline void DecodeSound(const uint8_t* data, size_t size, const char* name) {
  const ClipResult r = AudioClip::Decode({data, size}, name);
  if (!r) {
    if (r.error.empty()) Fault("a refused sound without a reason");
    return;
  }
  const AudioClip& c = *r.clip;
  if (c.SampleRate() <= 0) Fault("a clip with a sample rate of " + std::to_string(c.SampleRate()));
  if (c.Channels() < 1 || c.Channels() > 2) Fault("a clip of " + std::to_string(c.Channels()) + " channels");
  if (c.Samples().size() % c.Channels() != 0) Fault("a clip that ends inside a frame");
  if (!(c.Length() >= 0) || c.Length() > 1e7) Fault("a clip " + std::to_string(c.Length()) + " s long");
}

}  // namespace rf::fuzz
