#pragma once
// Plugs the audio system into the engine: it advances every source at the start of each frame,
// in real time, and the content loads sound clips.
#include "runtime/core/Engine.h"

namespace rf {

class AudioSystem;

class AudioFrameSystem : public EngineSystem {
 public:
  explicit AudioFrameSystem(AudioSystem& audio);
  // Before the handlers of the frame, so a sound started in a frame has sounded for exactly
  // the frames after it.
  void BeginFrame() override;

 private:
  AudioSystem& audio_;
};

// Registers the AudioSource component and the loader of sound clips (".wav"; an ".ogg" is found
// only to be refused as an unsupported format, naming its file).
void RegisterAudioTypes();
// Opens the sound device unless the engine is headless, applies the stored master volume and
// adds the frame system. Without a device the game runs the same, silently.
void InstallAudio(Engine& engine);

}  // namespace rf
