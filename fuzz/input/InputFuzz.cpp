// An input script from the fuzzer: parsed, and when it is accepted, played into the main menu
// through the same input services a person uses. A refused script must say why.
#include <string>

#include "fuzz/FuzzFolder.h"
#include "runtime/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = rf::fuzz::AsText(data, size);
  const rf::InputScriptResult parsed = rf::InputScript::Parse(text, "fuzz.json");
  if (!parsed) {
    if (parsed.error.empty()) rf::fuzz::Fault("a refused script without a reason");
    return 0;
  }
  rf::fuzz::ScratchFolder mod;
  const auto script = mod.Write("script.json", text);
  mod.Write("scenes/Fuzz.json", rf::fuzz::ReadShipped("scenes/Menu.json"));
  rf::fuzz::RunFuzzScene(mod, 90, script.string());
  return 0;
}
