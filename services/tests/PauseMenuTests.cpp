// The pause menu and the settings panel headless, tapped through the widgets as a player would:
// game time stops and starts again with the pause, the settings store each change at once and
// survive a restart, the left-handed layout mirrors the controls, and taps click.
#include <string>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSettings.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Trace.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "services/AudioManager.h"
#include "services/ControlsLayout.h"
#include "services/PauseMenu.h"
#include "services/PlayerSettings.h"
#include "services/SettingsPanel.h"
#include "runtime/ui/WidgetKit.h"
#include "services/ServiceTypes.h"
#include "services/tests/FrontEndWorld.h"

namespace rf::test {
namespace {

struct PauseWorld : FrontEndWorld {
  PauseWorld() {
    RegisterServiceTypes();
    Input().SetScreenSize(1280, 720);
  }
  UiSystem& Ui() { return *UiSystem::Find(); }
  // A finger taps the centre of the named control; false when it is not on screen.
  bool Tap(const char* control) {
    Ui().Layout();
    auto rect = Ui().FindControlRect(control);
    if (!rect) return false;
    Input().Touch().FeedDown(4, rect->Center());
    Frames(1);
    Input().Touch().FeedUp(4, rect->Center());
    Frames(1);
    return true;
  }
  bool OnScreen(const char* control) {
    Ui().Layout();
    return Ui().FindControlRect(control).has_value();
  }
  // A match stand-in: the on-screen controls (a stick-like widget on the left) and the pause menu.
  PauseMenu& Match() {
    Load("Arena");
    Object* canvas = kit::OverlayCanvas("Canvas", 0);
    pad = Object::Create("GamePad", canvas);
    auto* padRect = pad->AddComponent<RectTransform>();
    padRect->anchorMin = {0, 0};
    padRect->anchorMax = {1, 1};
    padRect->sizeDelta = {0, 0};
    stick = Object::Create("Stick", pad);
    auto* rt = stick->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {56, 105};
    rt->sizeDelta = {270, 270};
    pad->AddComponent<ControlsLayout>()->controls = {Ref<Object>(stick)};
    Object* holder = Object::Create("PauseMenu");
    auto* menu = holder->AddComponent<PauseMenu>();
    menu->showWith = pad;
    Frames(1);
    return *menu;
  }
  Object* pad = nullptr;
  Object* stick = nullptr;
};

TEST(PauseMenu, StopsGameTimeUntilResumedAndOffersSettingsAndQuit) {
  PauseWorld w;
  PauseMenu& menu = w.Match();
  w.Frames(10);
  ASSERT_TRUE(w.OnScreen("Pause"));
  EXPECT_FALSE(w.OnScreen("Resume"));

  ASSERT_TRUE(w.Tap("Pause"));
  EXPECT_TRUE(menu.IsPaused());
  EXPECT_TRUE(Time::Paused());
  EXPECT_FALSE(w.OnScreen("Pause")) << "no second pause over the panel";
  const double stood = Time::TimeSinceStart();
  w.Frames(60);
  EXPECT_EQ(Time::TimeSinceStart(), stood);

  // The settings take the panel's place and give it back when they close; time stays still.
  ASSERT_TRUE(w.Tap("PauseSettings"));
  EXPECT_FALSE(w.OnScreen("Resume"));
  ASSERT_TRUE(w.Tap("SettingsBack"));
  EXPECT_TRUE(w.OnScreen("Resume"));
  EXPECT_EQ(Time::TimeSinceStart(), stood);

  ASSERT_TRUE(w.Tap("Resume"));
  EXPECT_FALSE(Time::Paused());
  w.Frames(5);
  EXPECT_GT(Time::TimeSinceStart(), stood);
  EXPECT_TRUE(w.OnScreen("Pause"));

  // The control goes with the on-screen controls (hidden on the end-of-run screens).
  w.pad->SetActive(false);
  w.Frames(1);
  EXPECT_FALSE(w.OnScreen("Pause"));
  w.pad->SetActive(true);
  w.Frames(1);

  ASSERT_TRUE(w.Tap("Pause"));
  ASSERT_TRUE(w.Tap("Quit"));
  EXPECT_FALSE(Time::Paused()) << "quitting lets go of the pause";
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
}

// The pause key (Escape on the desktop) pauses and resumes like the controls.
TEST(PauseMenu, ThePauseKeyPausesAndResumes) {
  PauseWorld w;
  PauseMenu& menu = w.Match();
  for (bool paused : {true, false}) {
    Input().Virtual().PressButton(PauseMenu::kPauseButton, InputFeed::Keyboard);
    w.Frames(1);
    Input().Virtual().ReleaseButton(PauseMenu::kPauseButton, InputFeed::Keyboard);
    w.Frames(1);
    EXPECT_EQ(menu.IsPaused(), paused);
    EXPECT_EQ(w.OnScreen("Resume"), paused);
  }
}

// A pause menu that goes with its scene (a load while paused) lets go of its pause.
TEST(PauseMenu, ASceneChangeWhilePausedLetsTimeRun) {
  PauseWorld w;
  PauseMenu& menu = w.Match();
  menu.Pause();
  EXPECT_TRUE(Time::Paused());
  w.Load("Menu");
  EXPECT_FALSE(Time::Paused());
}

TEST(Settings, EachRowIsStoredAtOnceAndSurvivesARestart) {
  PauseWorld w;
  w.Match();
  w.Frames(1);
  Object* holder = Object::Create("SettingsHolder");
  auto* panel = holder->AddComponent<SettingsPanel>();
  w.Frames(1);
  panel->Open();
  struct Step {
    const char* control;
    int taps;
  };
  const Step steps[] = {{"MasterDown", 1}, {"MusicDown", 3}, {"EffectsDown", 12}, {"EffectsUp", 2},
                        {"Vibration", 1},  {"LeftHanded", 1}};
  for (const Step& s : steps)
    for (int i = 0; i < s.taps; ++i) ASSERT_TRUE(w.Tap(s.control)) << s.control;

  EXPECT_EQ(w.At("Settings/Box/Music Row/Right/MusicValue")->GetComponent<Text>()->text, "70%");
  EXPECT_FLOAT_EQ(Audio().BusVolume(AudioBus::Music), 0.7f) << "heard at once";
  EXPECT_FLOAT_EQ(Audio().BusVolume(AudioBus::Effects), 0.2f) << "stepped down to 0, not below, then up";
  EXPECT_EQ(kit::Caption(w.At("Settings/Box/Vibration Row/Right/Vibration"))->text, "OFF");
  {
    TraceCapture trace;
    PlayerSettings::Buzz(PlayerSettings::kHitTakenPulse);
    EXPECT_TRUE(trace.OfType("vibrate").empty()) << "vibration is off";
  }
  // The left-handed layout moved the stick to the right at once.
  auto* rt = w.stick->GetComponent<RectTransform>();
  EXPECT_EQ(rt->anchorMin.x, 1);
  EXPECT_EQ(rt->pivot.x, 1);
  EXPECT_EQ(rt->anchoredPosition.x, -56);

  const PreferenceStore disk = w.OnDisk();
  EXPECT_EQ(disk.GetInt(kMasterVolumeKey), 90);
  EXPECT_EQ(disk.GetInt(kMusicVolumeKey), 70);
  EXPECT_EQ(disk.GetInt(kEffectsVolumeKey), 20);
  EXPECT_EQ(disk.GetInt(PlayerSettings::kVibrationKey, 1), 0);
  EXPECT_EQ(disk.GetInt(PlayerSettings::kLeftHandedKey, 0), 1);

  // The next start lays the controls out left-handed from its first frame, and taps back.
  w.Restart();
  w.Match();
  EXPECT_TRUE(w.pad->GetComponent<ControlsLayout>()->Mirrored());
  EXPECT_EQ(w.stick->GetComponent<RectTransform>()->anchoredPosition.x, -56);
  PlayerSettings::SetLeftHanded(false);
  w.Frames(1);
  EXPECT_EQ(w.stick->GetComponent<RectTransform>()->anchorMin.x, 0);
  EXPECT_EQ(w.stick->GetComponent<RectTransform>()->anchoredPosition.x, 56);
  ApplyStoredVolumes(Prefs(), Audio());
  Audio().SetBusVolume(AudioBus::Music, 1);
  Audio().SetBusVolume(AudioBus::Effects, 1);
  Audio().SetMasterVolume(1);
}

// Rows added later (progress to a file, a storage line) tighten the panel, which stays on screen
// above the banner's strip with no two rows' controls touching.
TEST(Settings, MoreRowsStillFitAboveTheBanner) {
  PauseWorld w;
  w.Match();
  Object* holder = Object::Create("SettingsHolder");
  auto* panel = holder->AddComponent<SettingsPanel>();
  w.Frames(1);
  panel->Open();
  int ran = 0;
  panel->AddAction("SaveFile", "SAVE PROGRESS", "TO A FILE", [&] { ++ran; });
  panel->AddAction("LoadFile", "LOAD PROGRESS", "FROM A FILE", [&] { ++ran; });
  panel->AddLine("Storage", [] { return std::string("Progress is kept on this device"); });
  ASSERT_TRUE(w.Tap("LoadFile"));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(w.At("Settings/Box/Storage Row/Storage")->GetComponent<Text>()->text, "Progress is kept on this device");
  for (auto [width, height] : {std::pair{1280, 720}, std::pair{2532, 1170}}) {
    Input().SetScreenSize(width, height);
    const float pixels = static_cast<float>(height) / 720;
    const UiRect box = *w.Ui().FindControlRect("Box");
    EXPECT_GE(box.position.y, 0);
    EXPECT_LE(box.Max().y, static_cast<float>(height) - 75 * pixels) << "clear of the banner's strip";
    const char* controls[] = {"MasterUp", "MusicUp", "EffectsUp", "Vibration", "LeftHanded", "SaveFile", "LoadFile",
                              "SettingsBack"};
    for (size_t i = 0; i + 1 < std::size(controls); ++i)
      EXPECT_LT(w.Ui().FindControlRect(controls[i])->Max().y, w.Ui().FindControlRect(controls[i + 1])->position.y)
          << controls[i] << " touches " << controls[i + 1];
  }
}

// Ordinary controls click with the scene's click sound; the strike buttons do not.
TEST(Settings, TapsOnControlsMakeTheClickSound) {
  PauseWorld w;
  w.Match();
  Object* audio = Object::Create("Audio");
  audio->AddComponent<AudioSource>();
  auto* manager = audio->AddComponent<AudioManager>();
  manager->clickClips = {AudioClip::Silent("tick", 0.05)};
  manager->hitClips = {AudioClip::Silent("hit", 0.05)};
  Object* strike = Object::Create("LPunch", w.At("Canvas"));
  strike->AddComponent<RectTransform>()->sizeDelta = {150, 150};
  strike->AddComponent<PictureWidget>();
  strike->AddComponent<Button>()->virtualButton = "LPunch";
  w.Frames(1);
  TraceCapture trace;
  ASSERT_TRUE(w.Tap("Pause"));
  ASSERT_TRUE(w.Tap("Resume"));
  ASSERT_TRUE(w.Tap("LPunch"));
  std::vector<std::string> clips;
  for (const auto& e : trace.OfType("sound")) clips.push_back(e["clip"]);
  EXPECT_EQ(clips, (std::vector<std::string>{"tick", "tick"}));
}

}  // namespace
}  // namespace rf::test
