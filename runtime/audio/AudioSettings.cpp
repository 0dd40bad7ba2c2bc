/*
 * Converts the master volume between a 0..1 factor and the whole percent kept in the preferences.
 */
#include "runtime/audio/AudioSettings.h"

#include <algorithm>
#include <cmath>

#include "runtime/storage/PreferenceStore.h"

namespace rf {

float StoredMasterVolume(const PreferenceStore& prefs) {
  const int percent = prefs.GetInt(kMasterVolumeKey, 100);
  // Out-of-range stored values are clamped: 250 reads as 1.
  return static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
}

bool StoreMasterVolume(PreferenceStore& prefs, float volume) {
  // std::clamp would let NaN through to lround.
  if (std::isnan(volume)) volume = 1;
  const int percent = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f));
  prefs.SetInt(kMasterVolumeKey, percent);
  return prefs.Save();
}

}  // namespace rf
