// WAV bytes from the fuzzer through the game's clip decoder.
#include "fuzz/SoundChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::DecodeSound(data, size, "fuzz.wav");
  return 0;
}
