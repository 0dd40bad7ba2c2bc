/*
 * Turns WAV bytes into immutable shared clips. Load reads a file within the size limit and hands
 * it to Decode, which checks the leading tag before ReadWav parses the rest. Faults come back as a
 * result with no clip and an error text.
 */
#include "runtime/audio/AudioClip.h"

#include <cstring>

#include "runtime/audio/WavReader.h"
#include "runtime/core/FileBytes.h"

namespace rf {

AudioClip::AudioClip(std::string name, PcmSound sound) : name_(std::move(name)), sound_(std::move(sound)) {
  // A missing rate or channel count leaves the length at 0, which channels treat as nothing to
  // play. 22050 frames at 44100 Hz give 0.5 s.
  if (sound_.sampleRate > 0 && sound_.channels > 0)
    length_ = static_cast<double>(FrameCount()) / sound_.sampleRate;
}

size_t AudioClip::FrameCount() const {
  return sound_.channels > 0 ? sound_.samples.size() / static_cast<size_t>(sound_.channels) : 0;
}

namespace {

ClipResult Refused(const std::string& name, const std::string& why) {
  ClipResult r;
  r.error = "sound \"" + name + "\": " + why;
  return r;
}

}  // namespace

ClipResult AudioClip::Decode(std::span<const uint8_t> bytes, std::string name) {
  // The size test comes first so that memcmp never reads past a short buffer.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
    return Refused(name, "unsupported format (sounds are WAV files)");
  PcmResult pcm = ReadWav(bytes);
  if (!pcm) return Refused(name, pcm.error);
  ClipResult r;
  r.clip = std::make_shared<const AudioClip>(std::move(name), std::move(pcm.sound));
  return r;
}

ClipResult AudioClip::Load(const std::string& path, std::string name) {
  // Uncompressed sound is about as long as its file, so a file too big to hold a clip of the
  // longest allowed length is refused before it is read into memory.
  std::string bytes, why;
  if (!ReadFileBytes(path, kMaxFileBytes, bytes, why)) return Refused(path, why);
  return Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, name.empty() ? path : name);
}

std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, double seconds, int sampleRate) {
  PcmSound s;
  s.sampleRate = sampleRate > 0 ? sampleRate : 8000;
  s.channels = 1;
  // Adding 0.5 rounds to the nearest sample; zero or negative seconds give an empty clip.
  s.samples.assign(static_cast<size_t>(seconds > 0 ? seconds * s.sampleRate + 0.5 : 0), 0);
  return std::make_shared<const AudioClip>(std::move(name), std::move(s));
}

}  // namespace rf
