#pragma once
// The master volume as a stored player setting.
namespace rf {

class PreferenceStore;

// The preference key holding the master volume, in whole percent.
inline constexpr const char* kMasterVolumeKey = "masterVolume";

// The stored master volume, 0..1 (1 when none is stored).
float StoredMasterVolume(const PreferenceStore& prefs);
// Stores the master volume (rounded to whole percent) and saves; false when saving fails.
bool StoreMasterVolume(PreferenceStore& prefs, float volume);

}  // namespace rf
