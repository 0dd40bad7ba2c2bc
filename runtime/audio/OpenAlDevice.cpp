/*
 * Plays clips through OpenAL with a fixed set of sources, one per slot, where a slot is free while
 * it holds no clip. StartVoice finds or uploads the clip's buffer, takes the first free slot and
 * returns an id, which Find later rejects once the slot has been released or reused. Update has to
 * run regularly, since it frees the slots whose sound has ended and deletes the buffers whose clip
 * is gone. Slots hold clips strongly and buffers hold them weakly, so a buffer outlasts the voices
 * using it.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioDevice.h"
#include "runtime/core/Log.h"

namespace rf {
namespace {

// Enough for a scene's pool of sources with a few overlapping one-shots each.
constexpr int kMaxVoices = 32;
// Voice ids pack a slot index (low 8 bits) and the slot's generation, kept positive.
constexpr unsigned kGenerationMask = 0x7FFFFF;

class OpenAlDevice final : public AudioDevice {
 public:
  OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

  ~OpenAlDevice() override {
    // OpenAL refuses to delete a buffer that is still attached to a source, so the sources go
    // first. The context stays current until both are deleted.
    for (Slot& s : slots_) {
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      alDeleteSources(1, &s.source);
    }
    for (Buffer& b : buffers_) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  // Creates the voice sources; false when the driver gives none.
  bool Init() {
    slots_.reserve(kMaxVoices);
    for (int i = 0; i < kMaxVoices; ++i) {
      Slot s;
      alGenSources(1, &s.source);
      // A driver may offer fewer sources than asked for; the ones made so far are kept and used.
      if (alGetError() != AL_NO_ERROR) break;
      alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);  // unpositioned: no 3D panning
      slots_.push_back(std::move(s));
    }
    return !slots_.empty();
  }

  std::string_view Name() const override { return "openal"; }

  int StartVoice(const std::shared_ptr<const AudioClip>& clip, float pitch, float gain) override {
    if (!clip || clip->FrameCount() == 0) return kNoVoice;
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return kNoVoice;
    for (size_t i = 0; i < slots_.size(); ++i) {
      Slot& s = slots_[i];
      if (s.clip) continue;
      s.clip = clip;
      // A new generation makes ids from the slot's earlier sounds stop matching in Find.
      ++s.generation;
      alSourcei(s.source, AL_BUFFER, static_cast<ALint>(buffer));
      alSourcef(s.source, AL_PITCH, pitch);
      alSourcef(s.source, AL_GAIN, gain);
      alSourcePlay(s.source);
      // Generation 3 in slot 5 gives 3 * 256 + 5 = 773. The mask leaves 23 bits for the
      // generation, so the shifted value stays within a positive int.
      return static_cast<int>(((s.generation & kGenerationMask) << 8) | i);
    }
    return kNoVoice;
  }

  void SetVoicePitch(int voice, float pitch) override {
    if (Slot* s = Find(voice)) alSourcef(s->source, AL_PITCH, pitch);
  }
  void SetVoiceGain(int voice, float gain) override {
    if (Slot* s = Find(voice)) alSourcef(s->source, AL_GAIN, gain);
  }
  void StopVoice(int voice) override {
    if (Slot* s = Find(voice)) Release(*s);
  }
  void SetMasterGain(float gain) override { alListenerf(AL_GAIN, gain); }

  void Update() override {
    for (Slot& s : slots_) {
      if (!s.clip) continue;
      ALint state = AL_STOPPED;
      alGetSourcei(s.source, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) Release(s);
    }
    // Buffers of clips nobody holds any more (no voice holds them either).
    for (size_t i = 0; i < buffers_.size();) {
      if (buffers_[i].clip.expired()) {
        alDeleteBuffers(1, &buffers_[i].id);
        // The last buffer moves into the gap and i stays put, so the moved one is checked next.
        buffers_[i] = buffers_.back();
        buffers_.pop_back();
      } else {
        ++i;
      }
    }
  }

 private:
  struct Slot {
    ALuint source = 0;
    unsigned generation = 0;
    std::shared_ptr<const AudioClip> clip;  // set while the voice is taken
  };
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    const AudioClip* key = nullptr;
    ALuint id = 0;
  };

  Slot* Find(int voice) {
    if (voice < 0) return nullptr;
    const size_t index = static_cast<size_t>(voice) & 0xFF;
    if (index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    // A late call for a sound that has ended finds the slot empty or under another generation, and
    // so cannot touch the sound now playing there.
    if (!s.clip || (s.generation & kGenerationMask) != (static_cast<unsigned>(voice) >> 8)) return nullptr;
    return &s;
  }

  void Release(Slot& s) {
    alSourceStop(s.source);
    // Detaching the buffer lets Update delete it later; dropping the clip is what marks the slot
    // free.
    alSourcei(s.source, AL_BUFFER, 0);
    s.clip.reset();
  }

  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    // A new clip can be allocated at the address of a destroyed one, so a matching key counts only
    // while the weak pointer is still alive.
    for (Buffer& b : buffers_)
      if (b.key == clip.get() && !b.clip.expired()) return b.id;
    Buffer b;
    b.clip = clip;
    b.key = clip.get();
    alGenBuffers(1, &b.id);
    const auto samples = clip->Samples();
    alBufferData(b.id, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->SampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b.id);
      Log("audio: the sound device refused the sound \"" + clip->Name() + "\"");
      return 0;
    }
    buffers_.push_back(b);
    return b.id;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<Slot> slots_;
  std::vector<Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenOpenAlDevice() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  auto out = std::make_unique<OpenAlDevice>(device, context);
  // From here the device object owns the handles, so its destructor closes the context and device
  // when Init fails.
  if (!out->Init()) return nullptr;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  Log(std::string("audio: playing through \"") + (name ? name : "the default device") + "\"");
  return out;
}

}  // namespace rf
