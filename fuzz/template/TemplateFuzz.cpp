// A template file from the fuzzer, copied twice into a scene (once as authored, once with
// overrides) and run for a moment: bad content is refused with a logged line, nothing crashes.
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::ScratchFolder mod;
  mod.Write("FuzzTemplate.json", rf::fuzz::AsText(data, size));
  mod.Write("scenes/Fuzz.json", R"({"objects": [
    {"template": "FuzzTemplate"},
    {"template": "FuzzTemplate", "name": "Copy", "position": [1.5, 0, 0], "scale": [2, 2, 2]}
  ]})");
  rf::fuzz::RunFuzzScene(mod, 30);
  return 0;
}
