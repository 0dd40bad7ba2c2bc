#include "app/ProgressFile.h"

#include <string>

#include "runtime/core/FileBytes.h"
#include "runtime/core/Log.h"
#include "runtime/storage/DurableWrite.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf::app {
namespace {

// Far above any real store; a bigger file is not one.
constexpr size_t kLargestProgressFile = 1 << 20;

int Import(PreferenceStore& store, const std::string& file) {
  std::string text;
  std::string why;
  if (!ReadFileBytes(file, kLargestProgressFile, text, why) || !store.ImportText(text, why)) {
    Log("--import-prefs: " + file + " is not a progress file (" + why + "); nothing was changed");
    return 2;
  }
  if (!store.Save()) return 1;  // the store's own line says why
  Log("Progress loaded from " + file + " into " + store.Path());
  return 0;
}

int Export(const PreferenceStore& store, const std::string& file) {
  const DurableWriteResult written = WriteFileDurably(file, store.ExportText());
  if (!written.ok) {
    Log("--export-prefs: cannot write " + file + ": " + written.error);
    return 1;
  }
  Log("Progress saved to " + file);
  return 0;
}

}  // namespace

int TransferProgress(const AppOptions& options) {
  PreferenceStore& store = Prefs();
  // A corrupt store is set aside by Open, as at any start; one that is not a regular file is
  // left as it is, and neither read from nor written over.
  if (!store.Open(options.prefs.empty() ? DefaultPreferencePath() : options.prefs) && store.Refused()) return 2;
  if (!options.importPrefs.empty()) return Import(store, options.importPrefs);
  return Export(store, options.exportPrefs);
}

}  // namespace rf::app
