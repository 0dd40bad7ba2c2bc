/*
 * Turns the bytes of a WAV file into 16-bit samples, or into an error naming the first problem
 * found. ReadWav walks the chunks once, noting the format fields and where the sample data lies.
 * Only after the walk does it check channels, bits, rate, block size and length, in that order,
 * and then allocate and convert. Chunks it does not know are stepped over.
 */
#include "runtime/audio/WavReader.h"

#include <cstring>
#include <string>

namespace rf {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// WAV numbers are little-endian, so the bytes are put together by hand, which works on any host
// and at any alignment.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

PcmResult Fail(std::string message) {
  PcmResult r;
  r.error = std::move(message);
  return r;
}

}  // namespace

PcmResult ReadWav(std::span<const uint8_t> bytes) {
  const size_t n = bytes.size();
  const uint8_t* b = bytes.data();
  // The length test comes first because the tag checks read up to byte 11.
  if (n < 12 || !Tag(b, "RIFF") || !Tag(b + 8, "WAVE")) return Fail("not a RIFF/WAVE file");

  bool haveFormat = false;
  uint16_t channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;

  // Walk the chunks; each is padded to an even length. The RIFF size field is not trusted:
  // some writers leave it wrong, so the real end of the bytes bounds the walk.
  size_t pos = 12;
  while (pos + 8 <= n) {
    const uint8_t* chunk = b + pos;
    const uint32_t size = U32(chunk + 4);
    const size_t body = pos + 8;
    // The loop condition keeps body at or below n, so the subtraction cannot wrap, whatever size
    // the chunk claims.
    if (size > n - body) {
      if (Tag(chunk, "data")) return Fail("the data chunk runs past the end of the file");
      return Fail("a chunk runs past the end of the file");
    }
    if (Tag(chunk, "fmt ")) {
      if (size < 16) return Fail("the fmt chunk is too short");
      const uint8_t* f = b + body;
      uint16_t format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == kFormatExtensible) {
        // The sub-format GUID starts with the real format code.
        if (size < 40) return Fail("the extensible fmt chunk is too short");
        format = U16(f + 24);
      }
      if (format != kFormatPcm) return Fail("unsupported sample format " + std::to_string(format) + " (only PCM)");
      // The fmt and data chunks may come in either order, and a repeated one replaces the earlier,
      // so the values are judged after the walk.
      haveFormat = true;
    } else if (Tag(chunk, "data")) {
      data = b + body;
      dataSize = size;
    }
    // A 3-byte chunk whose body starts at 20 puts the next header at 24. A missing final pad byte
    // only moves pos past n, which ends the loop.
    pos = body + size + (size & 1u);
  }

  if (!haveFormat) return Fail("no fmt chunk");
  if (!data) return Fail("no data chunk");
  if (channels != 1 && channels != 2) return Fail(std::to_string(channels) + " channels (only mono or stereo)");
  if (bits != 8 && bits != 16) return Fail(std::to_string(bits) + "-bit samples (only 8 or 16)");
  if (rate < kMinWavRate || rate > kMaxWavRate)
    return Fail("a sample rate of " + std::to_string(rate) + " Hz (only " + std::to_string(kMinWavRate) + " to " +
                std::to_string(kMaxWavRate) + ")");
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes. The checks above leave 1, 2 or 4, so the division
  // below cannot be by zero.
  const uint16_t frameBytes = static_cast<uint16_t>(channels * bits / 8);
  if (blockAlign != frameBytes) return Fail("a block size that does not match the channels and bits");

  const size_t frames = dataSize / frameBytes;
  if (frames > static_cast<size_t>(rate) * kMaxWavSeconds)
    return Fail("longer than " + std::to_string(kMaxWavSeconds) + " seconds");
  PcmResult r;
  r.sound.sampleRate = static_cast<int>(rate);
  r.sound.channels = channels;
  r.sound.samples.resize(frames * channels);
  const size_t count = r.sound.samples.size();
  if (bits == 8) {
    // Unsigned 8-bit sound is centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < count; ++i)
      r.sound.samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
  } else {
    // The cast reads the 16 bits as signed, so the bytes FF FF become -1.
    for (size_t i = 0; i < count; ++i) r.sound.samples[i] = static_cast<int16_t>(U16(data + 2 * i));
  }
  return r;
}

}  // namespace rf
