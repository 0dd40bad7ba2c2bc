/*
 * Keeps two on/off preferences, read from the preference store at each call and written through
 * one helper, Store.
 */
#include "services/PlayerSettings.h"

#include "runtime/core/Haptics.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {
namespace {
int gChanges = 0;

// The count rises on every call, even for an unchanged value or a failed save, and before the
// store is written.
bool Store(const char* key, bool on) {
  ++gChanges;
  Prefs().SetInt(key, on ? 1 : 0);
  return Prefs().Save();
}
}  // namespace

bool PlayerSettings::Vibration() { return Prefs().GetInt(kVibrationKey, 1) != 0; }
bool PlayerSettings::SetVibration(bool on) { return Store(kVibrationKey, on); }
bool PlayerSettings::LeftHanded() { return Prefs().GetInt(kLeftHandedKey, 0) != 0; }
bool PlayerSettings::SetLeftHanded(bool on) { return Store(kLeftHandedKey, on); }
int PlayerSettings::Changes() { return gChanges; }

void PlayerSettings::Buzz(int milliseconds) {
  if (Vibration()) Haptics::Pulse(milliseconds);
}

}  // namespace rf
