// Ogg bytes from the fuzzer through the game's clip decoder: decoded within bounds, or refused.
#include "fuzz/SoundChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::DecodeSound(data, size, "fuzz.ogg");
  return 0;
}
