// The audio source component in a running headless engine: clips from content, plays timed
// in real frames, a pool of sources on one object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/audio/AudioPool.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

// A silent 16-bit mono WAV of `frames` sample frames at 1000 Hz.
std::string SilentWav(uint32_t frames) {
  // Writes the low byte first, as WAV needs: 1000 becomes E8 03 00 00.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const uint32_t bytes = frames * 2;
  // The 36 counts the header bytes that follow the RIFF size field, so 100 frames give 200 data
  // bytes and a RIFF size of 236. The short byte strings say PCM, one channel, two bytes per frame
  // and 16 bits.
  return "RIFF" + u32(36 + bytes) + "WAVE" + "fmt " + u32(16) + std::string{1, 0, 1, 0} + u32(1000) + u32(2000) +
         std::string{2, 0, 16, 0} + "data" + u32(bytes) + std::string(bytes, '\0');
}

// Builds a small content folder on disk, with a mod folder inside it, and runs a headless engine
// over it. Each test makes its own, so scenes and loaded files start afresh.
struct SoundWorld {
  fs::path root;
  std::unique_ptr<Engine> engine;

  SoundWorld() {
    // The process id and test name keep tests that run side by side out of each other's folders.
    root = fs::temp_directory_path() /
           ("rf_audio_world_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "Sounds");
    std::ofstream(root / "build.json") << R"({"scenes": ["Sfx"]})";
    std::ofstream(root / "Sounds/hit.wav", std::ios::binary) << SilentWav(100);  // 0.1 s
    std::ofstream(root / "Sounds/hum.wav", std::ios::binary) << SilentWav(500);  // 0.5 s
    // Only four bytes follow the 12-byte header, too few for a chunk header, so the reader's walk
    // ends at once with no fmt chunk found.
    std::ofstream(root / "Sounds/broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    // The explicit length of 6 is needed because the text holds a zero byte, where a plain C
    // string would end.
    std::ofstream(root / "Sounds/tune.ogg", std::ios::binary) << std::string("OggS\0\2", 6) + std::string(96, '\0');
    std::ofstream(root / "Sounds/thud.wav", std::ios::binary) << SilentWav(200);
    // A mod replacing the thud with bytes that are no sound.
    fs::create_directories(root / "mod/Sounds");
    std::ofstream(root / "mod/Sounds/thud.wav", std::ios::binary) << "RIFF....WAVEjunk";
    std::ofstream(root / "scenes/Sfx.json") << R"({"objects": [
      {"name": "AudioManager", "components": [
        {"type": "AudioSource"}, {"type": "AudioSource"}, {"type": "AudioSource", "pitch": 1.5}]},
      {"name": "Radio", "components": [
        {"type": "AudioSource", "clip": "Sounds/hum", "playOnStart": true}]}
    ]})";
    RegisterAudioTypes();
    EngineOptions o;
    o.contentRoot = root.string();
    o.modRoots = {(root / "mod").string()};
    o.headless = true;
    engine = std::make_unique<Engine>(o);
    InstallAudio(*engine);
  }
  ~SoundWorld() {
    // The engine goes before the folder it reads its content from.
    engine.reset();
    fs::remove_all(root);
  }
  void Frame() { engine->Frame(1.0 / 60); }
};

TEST(AudioSource, PlaysAreTimedInRealFramesWhateverTheGameSpeed) {
  SoundWorld w;
  ASSERT_TRUE(w.engine->LoadSceneNow("Sfx"));
  EXPECT_EQ(Audio().BackendName(), "null");
  AudioSource* radio = Object::Find("Radio")->GetComponent<AudioSource>();
  ASSERT_NE(radio, nullptr);
  ASSERT_TRUE(radio->clip);
  EXPECT_EQ(radio->clip->Name(), "Sounds/hum");
  EXPECT_EQ(radio->SourceName(), "Radio");

  // If the sound followed game time it would last 120 frames, and the loop below would count all
  // 40 of its own.
  Time::SetTimeScale(0.25f);  // slow motion does not stretch sounds
  int playingFrames = 0;
  // Ten frames more than the sound needs, so one that ran on too long would raise the count.
  for (int i = 0; i < 40; ++i) {
    w.Frame();
    if (radio->IsPlaying()) ++playingFrames;
  }
  // Started on the first frame; 0.5 s is 30 frames of 1/60 s.
  EXPECT_EQ(playingFrames, 30);
}

TEST(AudioSource, APoolOfSourcesOnOneObject) {
  SoundWorld w;
  ASSERT_TRUE(w.engine->LoadSceneNow("Sfx"));
  auto hit = Resources::Load<AudioClip>("Sounds/hit");
  ASSERT_TRUE(hit);
  // Compares the pointers, so a second load has to return the same clip object and not an equal
  // copy.
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/hit"), hit) << "clips are shared";
  const auto pool = Object::Find("AudioManager")->GetComponents<AudioSource>();
  ASSERT_EQ(pool.size(), 3u);
  EXPECT_EQ(pool[2]->SourceName(), "AudioManager#2");
  EXPECT_FLOAT_EQ(pool[2]->Pitch(), 1.5f);

  TraceCapture trace;
  // The first three plays each find a free source; the fourth finds them all busy and is laid over
  // the last one.
  const int expected[] = {0, 1, 2, 2};
  for (int want : expected) {
    const PoolPick pick = PickSource(pool);
    EXPECT_EQ(pick.index, want);
    // This also brings the third source down from its authored 1.5, so the hit lasts 0.1 s on
    // every source. A busy source is left alone, since SetPitch would bend the sound it is
    // playing.
    if (pick.free) pool[static_cast<size_t>(pick.index)]->SetPitch(1);
    pool[static_cast<size_t>(pick.index)]->PlayOneShot(hit, "hit");
  }
  const auto sounds = trace.OfType("sound");
  // The fourth play is traced like the others although it shares its source with the third.
  ASSERT_EQ(sounds.size(), 4u);
  EXPECT_EQ(sounds[3]["source"], "AudioManager#2");
  EXPECT_EQ(sounds[3]["category"], "hit");
  EXPECT_EQ(sounds[3]["clip"], "Sounds/hit");

  // 0.1 s of sound: busy through the next 5 frames, free on the 6th.
  for (int i = 0; i < 5; ++i) w.Frame();
  EXPECT_TRUE(pool[0]->IsPlaying());
  w.Frame();
  EXPECT_EQ(PickSource(pool).index, 0);

  // A disabled source neither plays nor keeps playing.
  pool[1]->PlayOneShot(hit);
  pool[1]->SetEnabled(false);
  // No frame has run since the source was disabled, so the sound must end at once and not at the
  // next update.
  EXPECT_FALSE(pool[1]->IsPlaying());
  pool[1]->PlayOneShot(hit);
  EXPECT_FALSE(pool[1]->IsPlaying());
}

TEST(AudioSource, ABadSoundFileIsLoggedWithItsName) {
  SoundWorld w;
  // The asset is asked for without an extension, while the log line has to name the actual file
  // with its extension.
  const struct {
    const char* asset;
    const char* file;
    const char* fault;
  } cases[] = {
      {"Sounds/broken", "Sounds/broken.wav", "no fmt chunk"},
      {"Sounds/tune", "Sounds/tune.ogg", "unsupported format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    // A fresh capture for each case makes the count of one line apply to this load alone.
    LogCapture log;
    EXPECT_FALSE(Resources::Load<AudioClip>(c.asset));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(c.file), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find(c.fault), std::string::npos) << log.Lines()[0];
  }
}

TEST(AudioSource, AModSoundThatCannotPlayLeavesTheShippedOneInUse) {
  SoundWorld w;
  LogCapture log;
  auto thud = Resources::Load<AudioClip>("Sounds/thud");
  ASSERT_TRUE(thud);
  // The shipped thud has 200 frames and the mod's file holds no sound, so this length shows which
  // of the two was used.
  EXPECT_EQ(thud->FrameCount(), 200u);
  EXPECT_EQ(thud->Name(), "Sounds/thud");
  // The load succeeds, yet the rejected mod file still has to leave exactly one line in the log.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("Sounds/thud.wav"), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("no fmt chunk"), std::string::npos) << log.Lines()[0];
}

}  // namespace
}  // namespace rf
