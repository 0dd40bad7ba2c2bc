#pragma once
// The player's sound settings, kept in the preference store in whole percent: the master
// volume and, under it, the music and the effects volumes.
#include "runtime/audio/AudioChannel.h"

namespace rf {

class AudioSystem;
class PreferenceStore;

// The preference keys of the volumes, in whole percent.
inline constexpr const char* kMasterVolumeKey = "masterVolume";
inline constexpr const char* kMusicVolumeKey = "musicVolume";
inline constexpr const char* kEffectsVolumeKey = "effectsVolume";

// The stored master volume, 0..1 (1 when none is stored).
float StoredMasterVolume(const PreferenceStore& prefs);
// Stores the master volume (rounded to whole percent) and saves; false when saving fails.
bool StoreMasterVolume(PreferenceStore& prefs, float volume);
// The stored volume of a bus, 0..1 (1 when none is stored).
float StoredBusVolume(const PreferenceStore& prefs, AudioBus bus);
// Stores a bus's volume (rounded to whole percent) and saves; false when saving fails.
bool StoreBusVolume(PreferenceStore& prefs, AudioBus bus, float volume);
// Gives the audio system every stored volume.
void ApplyStoredVolumes(const PreferenceStore& prefs, AudioSystem& audio);

}  // namespace rf
