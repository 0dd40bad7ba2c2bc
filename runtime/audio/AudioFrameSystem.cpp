/*
 * Connects the sound code to the engine: one function registers the source component and the clip
 * loader, the other picks the output device, applies the stored volumes and adds the system that
 * updates the audio at the start of each frame.
 */
#include "runtime/audio/AudioFrameSystem.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSettings.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Time.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {

AudioFrameSystem::AudioFrameSystem(AudioSystem& audio) : audio_(audio) {}

void AudioFrameSystem::BeginFrame() { audio_.Update(Time::UnscaledDeltaTime()); }

void RegisterAudioTypes() {
  TypeRegistry::AddComponent<AudioSource>();
  Content::Loader loader;
  loader.extensions = {".wav", ".ogg"};
  loader.load = [](Content&, const std::filesystem::path& file, const std::string& assetPath) {
    // Named by content path, so traces read the same on every machine.
    ClipResult r = AudioClip::Load(file.string(), assetPath);
    // A failed load comes back as a result with an error text; the loader passes it on as an
    // exception that names the asset with its extension.
    if (!r) throw ContentError(assetPath + file.extension().string(), "", r.error);
    return std::static_pointer_cast<const void>(r.clip);
  };
  loader.keepShippedOnFault = true;
  Content::RegisterLoader(typeid(AudioClip), std::move(loader));
}

void InstallAudio(Engine& engine) {
  AudioSystem& audio = Audio();
  if (engine.Headless())
    audio.CloseDevice();
  else
    audio.OpenDevice();
  ApplyStoredVolumes(Prefs(), audio);
  engine.AddSystem(std::make_unique<AudioFrameSystem>(audio));
}

}  // namespace rf
