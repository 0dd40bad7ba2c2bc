// A preference store file of raw bytes from the fuzzer, in a folder of its own: opened, written
// to, saved and opened again. A store the game saved must open as it was saved, and a store it
// could not read must keep its bytes on disk.
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "runtime/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kText = "quote \" slash \\ line\n nul-free \x01 \xc3\xa9";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::QuietLog();
  rf::fuzz::ScratchFolder folder;
  const std::string_view bytes = rf::fuzz::AsText(data, size);
  const fs::path path = folder.Write("prefs.json", bytes);

  rf::PreferenceStore store;
  if (!store.Open(path.string())) {
    // Set aside beside the store (or left where it was): the bytes are never lost.
    bool kept = false;
    for (const auto& e : fs::directory_iterator(folder.Path())) kept = kept || Read(e.path()) == bytes;
    if (!kept) rf::fuzz::Fault("a store that could not be read lost its bytes");
  }
  store.SetInt("fuzzInt", 7);
  store.SetString("fuzzText", kText);
  if (!store.Save()) rf::fuzz::Fault("a save into a folder of its own failed");
  const std::string saved = Read(path);

  rf::PreferenceStore again;
  if (!again.Open(path.string())) rf::fuzz::Fault("a store the game saved does not open");
  if (again.GetInt("fuzzInt") != 7 || again.GetString("fuzzText") != kText)
    rf::fuzz::Fault("a saved value reads back otherwise");
  for (const char* key : {"gem", "char", "TutorialDone", "adsCounter"}) {
    if (again.HasKey(key) != store.HasKey(key) || again.GetInt(key, -1) != store.GetInt(key, -1) ||
        again.GetString(key, "-") != store.GetString(key, "-"))
      rf::fuzz::Fault(std::string("the value of \"") + key + "\" changed through a save");
  }
  if (!again.Save() || Read(path) != saved) rf::fuzz::Fault("saving an opened store changed its file");
  for (const auto& e : fs::directory_iterator(folder.Path())) {
    const std::string name = e.path().filename().string();
    if (name != "prefs.json" && name.find("corrupt") == std::string::npos)
      rf::fuzz::Fault("a save left " + name + " behind");
  }
  return 0;
}
