#include "runtime/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/audio/OggReader.h"
#include "runtime/audio/WavReader.h"

namespace rf {

AudioClip::AudioClip(std::string name, PcmSound sound) : name_(std::move(name)), sound_(std::move(sound)) {
  if (sound_.sampleRate > 0 && sound_.channels > 0)
    length_ = static_cast<double>(FrameCount()) / sound_.sampleRate;
}

size_t AudioClip::FrameCount() const {
  return sound_.channels > 0 ? sound_.samples.size() / static_cast<size_t>(sound_.channels) : 0;
}

ClipResult AudioClip::Decode(std::span<const uint8_t> bytes, std::string name) {
  ClipResult r;
  PcmResult pcm;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    pcm = ReadWav(bytes);
  } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    pcm = ReadOgg(bytes);
  } else {
    r.error = "sound \"" + name + "\": neither a WAV nor an Ogg Vorbis file";
    return r;
  }
  if (!pcm) {
    r.error = "sound \"" + name + "\": " + pcm.error;
    return r;
  }
  r.clip = std::make_shared<const AudioClip>(std::move(name), std::move(pcm.sound));
  return r;
}

ClipResult AudioClip::Load(const std::string& path, std::string name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ClipResult r;
    r.error = "sound \"" + path + "\": cannot be opened";
    return r;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    ClipResult r;
    r.error = "sound \"" + path + "\": cannot be read";
    return r;
  }
  return Decode(bytes, name.empty() ? path : name);
}

std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, double seconds, int sampleRate) {
  PcmSound s;
  s.sampleRate = sampleRate > 0 ? sampleRate : 8000;
  s.channels = 1;
  s.samples.assign(static_cast<size_t>(seconds > 0 ? seconds * s.sampleRate + 0.5 : 0), 0);
  return std::make_shared<const AudioClip>(std::move(name), std::move(s));
}

}  // namespace rf
