// Sound bytes from the fuzzer through the game's clip decoder: WAV decoded within bounds, and
// anything else (an OGG among them) refused with a reason. An accepted clip must be playable as
// it stands: a positive rate, one or two channels, whole frames and a finite length.
#include "fuzz/FuzzFolder.h"
#include "runtime/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using rf::fuzz::Fault;
  const rf::ClipResult r = rf::AudioClip::Decode({data, size}, "fuzz.wav");
  if (!r) {
    if (r.error.empty()) Fault("a refused sound without a reason");
    return 0;
  }
  const rf::AudioClip& c = *r.clip;
  if (c.SampleRate() <= 0) Fault("a clip with a sample rate of " + std::to_string(c.SampleRate()));
  if (c.Channels() < 1 || c.Channels() > 2) Fault("a clip of " + std::to_string(c.Channels()) + " channels");
  if (c.Samples().size() % c.Channels() != 0) Fault("a clip that ends inside a frame");
  if (!(c.Length() >= 0) || c.Length() > 1e7) Fault("a clip " + std::to_string(c.Length()) + " s long");
  return 0;
}
