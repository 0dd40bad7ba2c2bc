/*
 * Checks the audio module without any sound output: WAV decoding, clip loading, play timing,
 * source picking, the calls a device receives and the stored volumes. The decoding tests build
 * their files byte by byte from a layout description, so a case can bend one field of an otherwise
 * valid file. The timing tests do not wait: they step an AudioSystem by hand with Update(seconds),
 * and the channels built on it count their sounds down on that clock. Where the calls to the
 * output matter, a recording device is handed to the system and its log is compared. Each test
 * that plays sounds builds its own system, and the tests that need files use a temporary folder
 * named after the process id.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/audio/AudioChannel.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioPool.h"
#include "runtime/audio/AudioSettings.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/audio/WavReader.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {
namespace {

// ---- generated WAV files ------------------------------------------------------------------

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  // Low byte first, as RIFF stores numbers. Bits above the low 16 are dropped by the casts.
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so the four bytes come out little-endian: 0x0001F400 is written as 00
// F4 01 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so a shorter tag must be padded by the caller,
// as "fmt " is with its space.
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Describes one WAV file for MakeWav. The defaults give a valid 16-bit mono header at 8,000 Hz,
// and a test changes only the fields it is about. Nothing here is checked, since many cases need a
// header that contradicts itself.
struct WavLayout {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  int blockAlign = -1;                // -1: the right one
  std::vector<uint8_t> data;          // raw sample bytes
  bool withFmt = true;
  bool withData = true;
  bool oddChunkFirst = false;         // a padded odd-length chunk before fmt
  // Added to the size field of the data chunk only; no bytes are written for it, and the RIFF size
  // does not include it.
  uint32_t dataSizeExtra = 0;         // claims more data than there is
};

// Writes the RIFF header, then the optional LIST, fmt and data chunks in that order. The RIFF size
// is filled in last, when the length is known.
std::vector<uint8_t> MakeWav(const WavLayout& s) {
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, 0);  // patched below
  PutTag(b, "WAVE");
  if (s.oddChunkFirst) {
    PutTag(b, "LIST");
    // The size leaves out the pad byte. A reader that moves on by 3 instead of 4 would look for
    // the next tag one byte too early and miss the fmt chunk.
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // 3 bytes + pad
  }
  if (s.withFmt) {
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, s.format);
    Put16(b, s.channels);
    Put32(b, s.rate);
    // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4. A blockAlign of 0 or more replaces
    // this, which lets a case write a wrong value.
    const uint16_t align = s.blockAlign >= 0 ? static_cast<uint16_t>(s.blockAlign)
                                             : static_cast<uint16_t>(s.channels * s.bits / 8);
    // Bytes per second. The product is unsigned and wraps for the extreme rate case: 0x80000000 *
    // 2 is written as 0.
    Put32(b, s.rate * align);
    Put16(b, align);
    Put16(b, s.bits);
  }
  if (s.withData) {
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(s.data.size() + s.dataSizeExtra));
    b.insert(b.end(), s.data.begin(), s.data.end());
    // Chunks start on even offsets, so odd data gets a pad byte that the size field above does not
    // count.
    if (s.data.size() & 1) b.push_back(0);
  }
  // The RIFF size excludes its own tag and size field, hence the 8. With four data bytes the file
  // is 12 + 24 + 8 + 4 = 48 bytes long and the field holds 40.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return b;
}

// Turns samples into little-endian bytes. The cast to unsigned keeps the bit pattern of negative
// values: -1 becomes FF FF.
std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> b;
  for (int16_t v : values) Put16(b, static_cast<uint16_t>(v));
  return b;
}

// Every layout must come out as interleaved signed 16-bit samples, whatever the width in the file.
TEST(Wav, DecodesPcmLayouts) {
  struct Case {
    const char* name;
    WavLayout wav;
    int channels;
    size_t frames;
    std::vector<int16_t> samples;
  };
  std::vector<Case> cases;
  {
    WavLayout s;
    s.bits = 8;
    s.data = {0, 128, 255};
    // Unsigned 8-bit samples are centred on 128 and scaled by 256: (0 - 128) * 256 = -32768 and
    // (255 - 128) * 256 = 32512. The three bytes are followed by a pad byte, which must not turn
    // up as a fourth sample.
    cases.push_back({"8-bit mono (unsigned, odd length)", s, 1, 3, {-32768, 0, 32512}});
  }
  {
    WavLayout s;
    s.bits = 8;
    s.channels = 2;
    s.data = {128, 0, 255, 128, 7};  // the 5th byte is half a frame
    // Five bytes hold two whole frames and one byte over. The pad byte written after them would
    // complete a third frame if the reader counted it.
    cases.push_back({"8-bit stereo, trailing half frame dropped", s, 2, 2, {0, -32768, 32512, 0}});
  }
  {
    WavLayout s;
    s.data = Pcm16({-32768, -1, 0, 32767});
    cases.push_back({"16-bit mono", s, 1, 4, {-32768, -1, 0, 32767}});
  }
  {
    WavLayout s;
    s.channels = 2;
    s.rate = 44100;
    s.data = Pcm16({100, -100, 200, -200});
    s.oddChunkFirst = true;
    cases.push_back({"16-bit stereo after a padded odd chunk", s, 2, 2, {100, -100, 200, -200}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary file bytes live until the end of this statement, long enough for the span
    // ReadWav takes; the result owns its samples.
    PcmResult r = ReadWav(MakeWav(c.wav));
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.sound.sampleRate, static_cast<int>(c.wav.rate));
    EXPECT_EQ(r.sound.channels, c.channels);
    EXPECT_EQ(r.sound.samples.size(), c.frames * c.channels);
    EXPECT_EQ(r.sound.samples, c.samples);
  }
}

// Each case must fail with its own message, which shows that the intended check refused it and not
// some other one.
TEST(Wav, RefusesWhatItCannotPlay) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // Starts from a valid two-sample file and applies one edit, so what the edit changes is the only
  // reason to refuse it.
  auto wavWith = [](auto edit) {
    WavLayout s;
    s.data = Pcm16({1, 2});
    edit(s);
    return MakeWav(s);
  };
  std::vector<uint8_t> notRiff = wavWith([](WavLayout&) {});
  notRiff[0] = 'X';
  std::vector<uint8_t> truncated = wavWith([](WavLayout&) {});
  // 20 bytes are the 12-byte RIFF header plus the tag and size of the fmt chunk, which then claims
  // 16 bytes that are not there.
  truncated.resize(20);
  const Case cases[] = {
      {"not RIFF", notRiff, "not a RIFF/WAVE file"},
      {"tiny", std::vector<uint8_t>{'R', 'I', 'F', 'F'}, "not a RIFF/WAVE file"},
      {"no fmt", wavWith([](WavLayout& s) { s.withFmt = false; }), "no fmt chunk"},
      {"no data", wavWith([](WavLayout& s) { s.withData = false; }), "no data chunk"},
      {"float samples", wavWith([](WavLayout& s) { s.format = 3; s.bits = 32; }), "only PCM"},
      {"24-bit", wavWith([](WavLayout& s) { s.bits = 24; }), "24-bit samples"},
      {"3 channels", wavWith([](WavLayout& s) { s.channels = 3; }), "3 channels"},
      {"rate 0", wavWith([](WavLayout& s) { s.rate = 0; }), "sample rate of 0 Hz"},
      {"rate just too low", wavWith([](WavLayout& s) { s.rate = 999; }), "sample rate of 999 Hz"},
      {"rate just too high", wavWith([](WavLayout& s) { s.rate = 192001; }), "sample rate of 192001 Hz"},
      {"rate past the int range", wavWith([](WavLayout& s) { s.rate = 0x80000000u; }), "sample rate of 2147483648"},
      {"one frame over five minutes",
       wavWith([](WavLayout& s) { s.rate = 1000; s.bits = 8; s.data.assign(300001, 128); }), "longer than 300 seconds"},
      {"a gigantic data chunk claimed", wavWith([](WavLayout& s) { s.dataSizeExtra = 0xFFFFFF00u; }),
       "data chunk runs past"},
      {"bad block size", wavWith([](WavLayout& s) { s.blockAlign = 3; }), "block size"},
      {"data past the end", wavWith([](WavLayout& s) { s.dataSizeExtra = 100; }), "data chunk runs past"},
      {"cut inside fmt", truncated, "runs past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcmResult r = ReadWav(c.bytes);
    EXPECT_FALSE(r);
    // Only a part of the message is compared, so the wording around it may change.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
  // The limits themselves are allowed.
  for (uint32_t rate : {1000u, 192000u}) {
    PcmResult r = ReadWav(wavWith([&](WavLayout& s) { s.rate = rate; }));
    EXPECT_TRUE(r) << rate << " Hz: " << r.error;
  }
  // At 1,000 Hz, 300,000 one-byte frames last exactly 300 seconds. The refused case above has one
  // frame more.
  PcmResult fiveMinutes = ReadWav(wavWith([](WavLayout& s) { s.rate = 1000; s.bits = 8; s.data.assign(300000, 128); }));
  ASSERT_TRUE(fiveMinutes) << fiveMinutes.error;
  EXPECT_EQ(fiveMinutes.sound.samples.size(), 300000u);
}

TEST(AudioClip, LoadsAGeneratedFileAndNamesFaults) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("rf_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WavLayout s;
  s.rate = 1000;
  s.data = Pcm16(std::initializer_list<int16_t>{});
  s.data.assign(500 * 2, 0);  // 500 frames of 16-bit mono: half a second
  const auto wav = MakeWav(s);
  const std::string good = (dir / "hit.wav").string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Load opens it.
  std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
  const std::string text = (dir / "notes.wav").string();
  std::ofstream(text) << "hello";

  ClipResult r = AudioClip::Load(good);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->Name(), good);
  EXPECT_EQ(r.clip->FrameCount(), 500u);
  EXPECT_DOUBLE_EQ(r.clip->Length(), 0.5);

  // The name ends in .wav but the content is plain text, so the format has to be judged by the
  // bytes.
  ClipResult bad = AudioClip::Load(text);
  EXPECT_FALSE(bad);
  EXPECT_NE(bad.error.find(text), std::string::npos);
  EXPECT_NE(bad.error.find("unsupported format"), std::string::npos);

  ClipResult missing = AudioClip::Load((dir / "none.wav").string());
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("cannot be opened"), std::string::npos);

  // Ogg Vorbis is not a format the game ships, so it is refused without being parsed.
  const std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
  ClipResult refused = AudioClip::Decode(ogg, "fake.ogg");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("fake.ogg"), std::string::npos);
  EXPECT_NE(refused.error.find("unsupported format"), std::string::npos);

  // A file too big for any allowed clip is refused before it is read (a sparse file: no disk used).
  const std::string huge = (dir / "huge.wav").string();
  std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
  // Growing the file leaves a valid WAV header at its start, so the size is the only thing wrong
  // with it.
  std::filesystem::resize_file(huge, AudioClip::kMaxFileBytes + 1);
  ClipResult tooBig = AudioClip::Load(huge);
  EXPECT_FALSE(tooBig);
  EXPECT_NE(tooBig.error.find("larger than 64 MB"), std::string::npos) << tooBig.error;
  std::filesystem::remove_all(dir);
}

// ---- sources, headless ---------------------------------------------------------------------

constexpr double kFrame = 1.0 / 60.0;

// Frames (of kFrame real seconds) a source stays playing after one play.
int FramesPlaying(AudioSystem& system, AudioChannel& ch) {
  int frames = 0;
  // The cap ends the loop when a source never stops; the caller then sees 10000 frames and fails
  // instead of hanging.
  while (ch.IsPlaying() && frames < 10000) {
    system.Update(kFrame);
    ++frames;
  }
  return frames;
}

// One channel serves all the cases in turn, which works because FramesPlaying runs each sound to
// its end. For 0.25 s at pitch 1.29 the play time is about 0.194 s, or 11.6 frames, so 12 are
// expected. Lengths that fill whole frames, such as 0.5 s in 30, must not take an extra frame
// through rounding of the summed steps.
TEST(AudioChannel, HeadlessPlayTimeFollowsLengthAndPitch) {
  struct Case {
    double length;
    float pitch;
    int frames;  // ceil(length / pitch / kFrame)
  };
  const Case cases[] = {
      {0.5, 1.0f, 30}, {0.5, 2.0f, 15}, {0.5, 0.5f, 60}, {1.0, 1.25f, 48}, {0.01, 1.0f, 1}, {0.25, 1.29f, 12},
  };
  AudioSystem system;
  EXPECT_EQ(system.BackendName(), "null");
  AudioChannel ch(system, "test");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " s at pitch " << c.pitch);
    ch.SetPitch(c.pitch);
    ch.PlayOneShot(AudioClip::Silent("c", c.length, 48000));
    EXPECT_TRUE(ch.IsPlaying());
    EXPECT_NEAR(ch.RemainingSeconds(), c.length / c.pitch, 1e-4);
    EXPECT_EQ(FramesPlaying(system, ch), c.frames);
  }
}

// The long clip has 0.5 s left when the short one joins it, and 0.25 s left after the next update,
// by which time the 0.2 s clip has run out.
TEST(AudioChannel, OneShotsOverlapAndPitchChangesApplyToSoundsStillPlaying) {
  AudioSystem system;
  AudioChannel ch(system, "s");
  auto longClip = AudioClip::Silent("long", 1.0);
  auto shortClip = AudioClip::Silent("short", 0.2);
  ch.PlayOneShot(longClip);
  system.Update(0.5);
  ch.PlayOneShot(shortClip);  // laid over, does not cut the long one
  EXPECT_EQ(ch.OneShotCount(), 2);
  system.Update(0.25);
  EXPECT_EQ(ch.OneShotCount(), 1);  // the short one ended
  ch.SetPitch(2.5f);                // 0.25 s of clip left → 0.1 s
  EXPECT_NEAR(ch.RemainingSeconds(), 0.1, 1e-9);
  // 0.09 s of the remaining 0.1 s passes, so the sound is still playing; the next 0.02 s takes it
  // past its end.
  system.Update(0.09);
  EXPECT_TRUE(ch.IsPlaying());
  system.Update(0.02);
  EXPECT_FALSE(ch.IsPlaying());

  // Null, empty and zero pitch do not leave a source stuck playing.
  ch.PlayOneShot(nullptr);
  ch.PlayOneShot(AudioClip::Silent("empty", 0));
  EXPECT_FALSE(ch.IsPlaying());
  // Dividing by a pitch of 0 would give an endless play time, so the channel has to handle it
  // apart. Here the tiny clip must be over within 0.2 s.
  ch.SetPitch(0);
  ch.PlayOneShot(AudioClip::Silent("c", 0.001));
  system.Update(0.2);
  EXPECT_FALSE(ch.IsPlaying());
}

TEST(AudioChannel, SaturatedSourceDropsTheOneShotNearestItsEnd) {
  AudioSystem system;
  AudioChannel ch(system);
  ch.PlayOneShot(AudioClip::Silent("nearly done", 0.1));
  for (int i = 0; i < AudioChannel::kMaxOneShots - 1; ++i) ch.PlayOneShot(AudioClip::Silent("long", 5.0));
  EXPECT_EQ(ch.OneShotCount(), AudioChannel::kMaxOneShots);
  // The count is the same whichever sound gives way, or if the new one is refused. Only the update
  // below tells: had the 0.1 s clip stayed, it would end there and the count would drop by one.
  ch.PlayOneShot(AudioClip::Silent("newest", 2.0));
  EXPECT_EQ(ch.OneShotCount(), AudioChannel::kMaxOneShots);
  system.Update(0.2);  // the 0.1 s one was replaced, so nothing ends yet
  EXPECT_EQ(ch.OneShotCount(), AudioChannel::kMaxOneShots);
}

TEST(AudioChannel, EachPlayIsTracedWithCategorySourceAndPitch) {
  AudioSystem system;
  AudioChannel ch(system, "AudioManager/1");
  TraceCapture trace;
  ch.SetPitch(1.13f);
  ch.PlayOneShot(AudioClip::Silent("bag", 0.1), "samsak");
  const auto events = trace.OfType("sound");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["category"], "samsak");
  EXPECT_EQ(events[0]["source"], "AudioManager/1");
  // 1.13f widened to double is about 1.129999995, which would fail this comparison, so the trace
  // must carry the pitch rounded to its short decimal form.
  EXPECT_DOUBLE_EQ(events[0]["pitch"].get<double>(), 1.13);
  EXPECT_EQ(events[0]["clip"], "bag");
}

// ---- the pool ------------------------------------------------------------------------------

// The sound-effect service's rule, as the game builds it: the first free source is taken and
// its pitch set; when all are busy the last one takes the sound at whatever pitch it has.
int PlayOnPool(std::vector<AudioChannel*>& pool, const std::shared_ptr<const AudioClip>& clip, float pitch) {
  // An empty pool gives index -1 and nothing is played. A busy pick keeps its pitch because a
  // change would also bend the sounds still playing on it.
  const PoolPick pick = PickSource(pool);
  if (pick.index < 0) return -1;
  AudioChannel* s = pool[static_cast<size_t>(pick.index)];
  if (pick.free) s->SetPitch(pitch);
  s->PlayOneShot(clip);
  return pick.index;
}

TEST(AudioPool, FirstFreeSourceIsTakenAndAllBusyFallsToTheLast) {
  struct Case {
    const char* name;
    std::vector<bool> busy;
    int picked;
    float pitchAfter;  // of the picked source; busy sources start at pitch 1.07
  };
  const Case cases[] = {
      {"all free: the first", {false, false, false}, 0, 1.2f},
      {"first busy: the second", {true, false, false}, 1, 1.2f},
      {"only the last free", {true, true, false}, 2, 1.2f},
      {"a free one after a busy gap", {false, true, true}, 0, 1.2f},
      {"all busy: the last keeps its pitch", {true, true, true}, 2, 1.07f},
      {"single busy source", {true}, 0, 1.07f},
      {"single free source", {false}, 0, 1.2f},
  };
  auto clip = AudioClip::Silent("clip", 0.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the channels, so it is destroyed after them. The pool holds plain pointers;
    // the unique_ptrs own the channels and keep their addresses fixed while the vector grows.
    AudioSystem system;
    std::vector<std::unique_ptr<AudioChannel>> owned;
    std::vector<AudioChannel*> pool;
    for (bool busy : c.busy) {
      owned.push_back(std::make_unique<AudioChannel>(system));
      pool.push_back(owned.back().get());
      if (busy) {
        owned.back()->SetPitch(1.07f);
        owned.back()->PlayOneShot(AudioClip::Silent("old", 1.0));
      }
    }
    // 0 for a free source and 1 for a busy one, so the check below proves that the new sound was
    // added to the old one and did not replace it.
    const int before = pool[static_cast<size_t>(c.picked)]->OneShotCount();
    EXPECT_EQ(PlayOnPool(pool, clip, 1.2f), c.picked);
    EXPECT_FLOAT_EQ(pool[static_cast<size_t>(c.picked)]->Pitch(), c.pitchAfter);
    EXPECT_EQ(pool[static_cast<size_t>(c.picked)]->OneShotCount(), before + 1);
    // The sources that were not picked must be left as they were: busy ones still playing, free
    // ones silent.
    for (size_t i = 0; i < pool.size(); ++i) {
      if (static_cast<int>(i) == c.picked) continue;
      EXPECT_EQ(pool[i]->IsPlaying(), c.busy[i]);
    }
  }
  std::vector<AudioChannel*> empty;
  EXPECT_EQ(PickSource(empty).index, -1);
}

TEST(AudioPool, SourcesFreeUpAsTheirSoundsEnd) {
  AudioSystem system;
  AudioChannel a(system), b(system);
  std::vector<AudioChannel*> pool{&a, &b};
  auto clip = AudioClip::Silent("c", 0.1);
  EXPECT_EQ(PlayOnPool(pool, clip, 1), 0);
  EXPECT_EQ(PlayOnPool(pool, clip, 1), 1);
  EXPECT_EQ(PlayOnPool(pool, clip, 1), 1);  // both busy: stacked on the last
  // 0.11 s outlasts every 0.1 s clip, including the two stacked on b, so the search starts again
  // at the first source.
  system.Update(0.11);
  EXPECT_EQ(PlayOnPool(pool, clip, 1), 0);
}

// ---- the device contract -------------------------------------------------------------------

// Records what the system asks of a device.
class RecordingDevice final : public AudioDevice {
 public:
  // Not owned. The tests declare the log before the system that owns the device, so it outlives
  // any call made while the device is closed or destroyed.
  std::vector<std::string>* log;
  explicit RecordingDevice(std::vector<std::string>* l) : log(l) {}
  std::string_view Name() const override { return "recording"; }
  int StartVoice(const std::shared_ptr<const AudioClip>& clip, float pitch, float) override {
    // to_string gives six decimals and the cut keeps four characters, so 2 is logged as "2.00".
    // The gain a voice starts with is not logged.
    log->push_back("start " + clip->Name() + " " + std::to_string(pitch).substr(0, 4));
    // Voice ids count up from 0 and are not reused, so the log shows which sound a later call is
    // for.
    return next++;
  }
  void SetVoicePitch(int v, float p) override {
    log->push_back("pitch " + std::to_string(v) + " " + std::to_string(p).substr(0, 4));
  }
  void SetVoiceGain(int v, float g) override {
    log->push_back("gain " + std::to_string(v) + " " + std::to_string(g).substr(0, 4));
  }
  void StopVoice(int v) override { log->push_back("stop " + std::to_string(v)); }
  void SetMasterGain(float g) override { log->push_back("master " + std::to_string(g).substr(0, 4)); }
  void Update() override {}
  int next = 0;
};

// The device is told the master gain as soon as it is installed, hence the first entry. At pitch 2
// the 0.2 s clip lasts 0.1 s, so the 0.11 s update ends it and stops voice 0. The volumes 1.5 and
// -1 reach the device clamped to 1 and 0.
TEST(AudioSystem, DeviceHearsStartsPitchChangesAndEnds) {
  std::vector<std::string> log;
  AudioSystem system;
  system.UseDevice(std::make_unique<RecordingDevice>(&log));
  AudioChannel ch(system);
  ch.PlayOneShot(AudioClip::Silent("a", 0.2));
  ch.SetPitch(2);
  system.Update(0.11);
  system.SetMasterVolume(1.5f);
  system.SetMasterVolume(-1);
  const std::vector<std::string> expected = {"master 1.00", "start a 1.00", "pitch 0 2.00", "stop 0",
                                             "master 1.00", "master 0.00"};
  // Compared before CloseDevice, so whatever closing might log plays no part.
  EXPECT_EQ(log, expected);
  EXPECT_FLOAT_EQ(system.MasterVolume(), 0);
  system.CloseDevice();
  EXPECT_EQ(system.BackendName(), "null");
}

// Music and effects have volumes of their own: a source's sounds, playing or new, follow its bus.
TEST(AudioSystem, BusVolumesScaleTheirOwnSourcesOnly) {
  std::vector<std::string> log;
  AudioSystem system;
  system.UseDevice(std::make_unique<RecordingDevice>(&log));
  AudioChannel effects(system);
  AudioChannel music(system);
  music.SetBus(AudioBus::Music);
  music.SetVolume(0.5f);
  music.PlayOneShot(AudioClip::Silent("m", 5));
  effects.PlayOneShot(AudioClip::Silent("e", 5));
  // Drops the entries for installing the device and starting the voices, leaving only what the
  // volume change causes.
  log.clear();
  system.SetBusVolume(AudioBus::Music, 0.4f);
  // Music was started first and so is voice 0: 0.5 * 0.4 = 0.20.
  EXPECT_EQ(log, std::vector<std::string>{"gain 0 0.20"}) << "only the music's sound, at volume times bus";
  EXPECT_FLOAT_EQ(effects.Gain(), 1);
  system.SetBusVolume(AudioBus::Effects, 2);
  EXPECT_FLOAT_EQ(system.BusVolume(AudioBus::Effects), 1) << "clamped";
  system.SetBusVolume(AudioBus::Effects, 0);
  EXPECT_FLOAT_EQ(effects.Gain(), 0);
  // Still 0.5 * 0.4: changing the effects bus has not touched the music.
  EXPECT_FLOAT_EQ(music.Gain(), 0.2f);
}

TEST(AudioSettings, MasterVolumeIsStoredInWholePercent) {
  const auto dir = std::filesystem::temp_directory_path() / ("rf_audio_prefs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "prefs.json").string();
  {
    PreferenceStore prefs;
    prefs.Open(path);
    EXPECT_FLOAT_EQ(StoredMasterVolume(prefs), 1.0f);
    // 42.7 percent is rounded to 43, not cut to 42, and so reads back as 0.43.
    EXPECT_TRUE(StoreMasterVolume(prefs, 0.427f));
  }
  PreferenceStore again;
  again.Open(path);
  EXPECT_EQ(again.GetInt(kMasterVolumeKey), 43);
  EXPECT_FLOAT_EQ(StoredMasterVolume(again), 0.43f);
  again.SetInt(kMasterVolumeKey, 250);  // hand-edited out of range
  EXPECT_FLOAT_EQ(StoredMasterVolume(again), 1.0f);
  EXPECT_FLOAT_EQ(StoredBusVolume(again, AudioBus::Music), 1.0f) << "unset";
  EXPECT_TRUE(StoreBusVolume(again, AudioBus::Music, 0.3f));
  EXPECT_TRUE(StoreBusVolume(again, AudioBus::Effects, 0.6f));
  PreferenceStore third;
  // The store named again is still open, so the bus volumes must have reached the file when they
  // were stored, not when that store is destroyed.
  third.Open(path);
  AudioSystem audio;
  ApplyStoredVolumes(third, audio);
  EXPECT_FLOAT_EQ(audio.BusVolume(AudioBus::Music), 0.3f);
  EXPECT_FLOAT_EQ(audio.BusVolume(AudioBus::Effects), 0.6f);
  // The out-of-range 250 was saved to the file too and is clamped to 1 when applied; the earlier
  // 43 would have given 0.43.
  EXPECT_FLOAT_EQ(audio.MasterVolume(), 1.0f);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rf
