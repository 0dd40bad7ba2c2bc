#pragma once
// The running game: the engine with every system installed, driven one frame per call so a
// desktop loop and a browser's animation frames can both drive it.
#include <memory>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/Replay.h"
#include "runtime/core/Object.h"
#include "runtime/input/InputRecorder.h"

namespace rf {
class RumbleReferee;
class Engine;
class Window;
class Scene;
}

namespace rf::app {

class Game {
 public:
  explicit Game(AppOptions options);
  ~Game();

  // Opens the log, trace and preferences, builds the engine and loads the first scene.
  // Returns a process exit status: 0 to go on, non-zero to stop at once.
  int Start();
  // Runs one frame; `realDt` is ignored when a fixed frame time was asked for.
  // Returns false when the run is over (frame or time budget spent, quit, window closed).
  bool Frame(double realDt);
  // Writes the report, tears the engine down and closes the trace; returns the exit status
  // (1 when the report or the trace could not be written).
  int Finish();

  // A replay's controls (in a window: P or Space pauses and resumes, 2 switches double speed).
  // While paused a frame plays nothing; at double speed each frame plays two of the replay's.
  // The fight is the same at any speed and through pauses. No effect without --replay.
  void SetReplayPaused(bool paused);
  void SetReplaySpeed(int speed);  // 1 or 2
  bool Replaying() const { return replay_.has_value(); }
  bool ReplayPaused() const { return replayPaused_; }
  int ReplaySpeed() const { return replaySpeed_; }
  // Writes the --record replay of the run so far and goes on recording (a page, which never
  // ends its run, keeps it at each scene change and when hidden); false when it could not be.
  bool KeepRecording();
  long long FramesPlayed() const { return frames_; }
  // The last fights of the run (duels and rumbles, one per load of a fight scene), oldest
  // first, each a replay that plays that fight alone; the one being fought comes last, as
  // far as it went. Kept while recording.
  std::vector<Replay> Fights() const;
  static constexpr size_t kFightsKept = 10;
  // Ends the fight being recorded where it stands and keeps it, so it can be watched at once
  // (its end panel's "watch again"); nothing when no fight is being recorded.
  void EndFightHere() { EndFight(frames_); }
  // Ends the run at the next frame (Frame returns false).
  void Stop() { stopped_ = true; }
  // The kept fight the player asked to watch ("watch again" or the menu's list of fights), which
  // ended the run; empty when none was asked for. The desktop plays it once the run is finished.
  const std::string& WatchNext() const { return watchNext_; }
  // Follows the fight being recorded: its level and how it stands (called after each frame).
  void FollowFight();
  // Called by the engine between a scene's unload and the next one's load.
  void SceneLoading(std::string_view next);

  bool Headless() const { return headless_; }
  // The fixed frame time, or 0 for real time.
  double FixedDt() const { return fixedDt_; }
  Engine& engine() { return *engine_; }

 private:
  // Plays --replay: its seed, scene, frame times, store values and input stand in for the
  // options' and the player's. Returns an exit status (0: go on).
  int StartReplay();
  // Writes the replay that --record asked for; false when it could not be written.
  bool WriteRecording();
  // One frame of the game; false when the run is over.
  bool Step(double realDt);
  Window* ReplayWindow();  // the window a replay is shown in; null when headless
  void FollowReplayKeys();
  void ShowReplayState();  // in the window's title

  // The fight being recorded: where it began in the run.
  struct FightMark {
    std::string scene;
    long long frame = 0;  // frames played before its first
    ReplayStart start;
    std::string store;
    InputRecorder::Mark input;
    FightSummary summary;  // how it stands so far; its length is filled in when it is kept
    Ref<RumbleReferee> referee;
    bool refereeSought = false;
  };
  Replay FightSoFar(const FightMark& mark, long long frames) const;
  // Ends the fight being recorded after `frames` frames of the run, and keeps it.
  void EndFight(long long frames);
  // Writes a finished fight beside the --record file (desktop; the page keeps its own).
  void KeepFight(const Replay& fight);
  // The desktop's "watch again" and list of kept fights: a choice ends the run and names the
  // fight to play after it (WatchNext).
  void OfferKeptFights();

  AppOptions options_;
  std::optional<FightMark> fight_;
  std::deque<Replay> fights_;  // finished, the last kFightsKept
  int fightsFinished_ = 0;
  std::string lastFightFile_;  // where the last finished fight was kept; empty when none was
  std::string watchNext_;
  bool offersFights_ = false;  // this game set the watch-again backends
  bool windowShelf_ = false;   // the shelf is the window's own, beside the store
  bool stopped_ = false;
  std::optional<Replay> replay_;       // the replay being played, if any
  std::optional<Replay> recording_;    // the replay being recorded, if any
  InputRecorder recorder_;
  bool replayPaused_ = false;
  int replaySpeed_ = 1;
  bool pauseKeyDown_ = false;
  bool fastKeyDown_ = false;
  std::string contentRoot_;  // the content folder the run reads, set by Start
  std::unique_ptr<Engine> engine_;
  bool headless_ = true;
  double fixedDt_ = 0;
  long long frames_ = 0;
  double elapsed_ = 0;
};

// The rumble's fighters of a scene as they stand now: name, health, stamina, alive and the
// carrier's position, in the order of the scene's tree. Empty when the scene has none.
nlohmann::json RumbleFighters(Scene& scene);

// The content folder: --content, then $RAGFIGHT_CONTENT, then an installed game's (share/ragfight/content
// beside the executable's bin/), then ./content, then the source tree's.
std::string FindContentRoot(const std::string& fromOptions);

}  // namespace rf::app
