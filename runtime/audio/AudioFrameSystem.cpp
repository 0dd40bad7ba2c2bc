#include "runtime/audio/AudioFrameSystem.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSettings.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {

AudioFrameSystem::AudioFrameSystem(AudioSystem& audio) : audio_(audio) {}

void AudioFrameSystem::BeginFrame() { audio_.Update(Time::UnscaledDeltaTime()); }

void RegisterAudioTypes() {
  TypeRegistry::AddComponent<AudioSource>();
  Content::Loader loader;
  loader.extensions = {".wav", ".ogg"};
  loader.load = [](Content& content, const std::filesystem::path& file, const std::string& assetPath) {
    // Named by content path, so traces read the same on every machine.
    ClipResult r = AudioClip::Load(file.string(), assetPath);
    if (r) return std::static_pointer_cast<const void>(r.clip);
    const ContentError fault(assetPath + file.extension().string(), "", r.error);
    // A mod's sound that cannot be played leaves the shipped one of the same name in use.
    const Content shipped(content.ContentFolder().string(), {});
    if (auto own = shipped.Resolve(assetPath, ".wav", false); own && *own != file) {
      if (ClipResult kept = AudioClip::Load(own->string(), assetPath)) {
        Log(fault.what());
        return std::static_pointer_cast<const void>(kept.clip);
      }
    }
    throw fault;
  };
  Content::RegisterLoader(typeid(AudioClip), std::move(loader));
}

void InstallAudio(Engine& engine) {
  AudioSystem& audio = Audio();
  if (engine.Headless())
    audio.CloseDevice();
  else
    audio.OpenDevice();
  audio.SetMasterVolume(StoredMasterVolume(Prefs()));
  engine.AddSystem(std::make_unique<AudioFrameSystem>(audio));
}

}  // namespace rf
