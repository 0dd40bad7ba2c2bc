// A scene file from the fuzzer, loaded by the game as a mod's scene and run for a moment: bad
// content must be refused with a logged line, never crash, hang or flood the log.
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::ScratchFolder mod;
  mod.Write("scenes/Fuzz.json", rf::fuzz::AsText(data, size));
  rf::fuzz::RunFuzzScene(mod, 30);
  return 0;
}
