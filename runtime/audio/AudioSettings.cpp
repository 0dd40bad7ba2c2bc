/*
 * Converts volumes between the 0..1 range used by the audio system and the whole percent kept in
 * the preferences. Two helpers do the conversion for whichever key they are given, so the master
 * and both buses follow the same rules. Each store saves the preferences at once but leaves the
 * audio system as it is.
 */
#include "runtime/audio/AudioSettings.h"

#include <algorithm>
#include <cmath>

#include "runtime/audio/AudioSystem.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {
namespace {

const char* BusKey(AudioBus bus) { return bus == AudioBus::Music ? kMusicVolumeKey : kEffectsVolumeKey; }

float StoredPercent(const PreferenceStore& prefs, const char* key) {
  const int percent = prefs.GetInt(key, 100);
  // A missing value reads as 100, so full volume; a stored 250 is also held to 1.0.
  return static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
}

bool StorePercent(PreferenceStore& prefs, const char* key, float volume) {
  if (std::isnan(volume)) volume = 1;
  // 0.456 is stored as 46 and so reads back as 0.46.
  const int percent = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f));
  prefs.SetInt(key, percent);
  return prefs.Save();
}

}  // namespace

float StoredMasterVolume(const PreferenceStore& prefs) { return StoredPercent(prefs, kMasterVolumeKey); }

bool StoreMasterVolume(PreferenceStore& prefs, float volume) { return StorePercent(prefs, kMasterVolumeKey, volume); }

float StoredBusVolume(const PreferenceStore& prefs, AudioBus bus) { return StoredPercent(prefs, BusKey(bus)); }

bool StoreBusVolume(PreferenceStore& prefs, AudioBus bus, float volume) {
  return StorePercent(prefs, BusKey(bus), volume);
}

void ApplyStoredVolumes(const PreferenceStore& prefs, AudioSystem& audio) {
  audio.SetMasterVolume(StoredMasterVolume(prefs));
  audio.SetBusVolume(AudioBus::Music, StoredBusVolume(prefs, AudioBus::Music));
  audio.SetBusVolume(AudioBus::Effects, StoredBusVolume(prefs, AudioBus::Effects));
}

}  // namespace rf
