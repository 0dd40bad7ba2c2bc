/*
 * Asks the preference store for an untold save failure and shows kText through ScreenNotice.
 */
#include "services/SaveNotice.h"

#include "runtime/storage/PreferenceStore.h"
#include "services/ScreenNotice.h"

namespace rf {

Object* SaveNotice::ShowIfPending() {
  if (!Prefs().TakeSaveFailureNotice()) return nullptr;
  return ScreenNotice::Show(kText, {1, 0.45f, 0.35f, 1}, "SaveNotice");
}

}  // namespace rf
