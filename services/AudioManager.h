#pragma once
// The scene's sound-effect service: clips by category and a pool of audio sources on its own
// object. Every sound of the game goes through it, reached through `audioManager`.
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class AudioManager : public Component {
  RF_COMPONENT(AudioManager)
 public:
  using Clips = std::vector<std::shared_ptr<const AudioClip>>;

  // The scene's service, set on its first frame; null before then and once it is destroyed.
  inline static AudioManager* audioManager = nullptr;

  Clips stepClips;     // footsteps
  Clips whooshClips;   // swings through the air
  Clips hitClips;      // hits on a body
  Clips blockClips;    // blocked or limb-on-body contacts
  Clips screamClips;   // cries of a struck fighter
  Clips deadClips;     // a fighter's death
  Clips randomClips;   // the card draw
  Clips clickClips;    // interface clicks
  Clips samsakClips;   // hits on the punching bag
  Clips fightClips;    // the call that starts a fight
  Clips winClips;      // a level won
  Clips gemClips;      // gems paid
  Clips ladderClips;   // the ladder's last rung beaten
  std::vector<Ref<AudioSource>> audioSource;  // the sources on this object, in component order
  // Music: a loop of the menu and one of the fights, played on their own source (not one of
  // the pool's), quiet under the effects.
  std::shared_ptr<const AudioClip> menuMusic;
  std::shared_ptr<const AudioClip> fightMusic;
  Ref<AudioSource> music;

  // Which loop PlayMusic plays.
  static constexpr int kNoMusic = 0, kMenuMusic = 1, kFightMusic = 2;

  static void Describe(TypeBuilder<AudioManager>& t);

  // Plays one clip of `clips` on the first free source (pitch 1, or 1 + 0.00..0.29 with
  // `randomPitch`); with every source busy, stacks it on the last source at its current pitch.
  void PlayAudio(const Clips& clips, bool randomPitch);

  void PlayFootstep() { PlayAudio(stepClips, false); }
  void PlayWhoosh() { PlayAudio(whooshClips, false); }
  void PlayHit() { PlayAudio(hitClips, false); }
  void PlayScream() { PlayAudio(screamClips, false); }
  void PlayDead() { PlayAudio(deadClips, false); }
  void PlayRandom() { PlayAudio(randomClips, false); }
  void PlayClick() { PlayAudio(clickClips, false); }
  void PlaySamsak() { PlayAudio(samsakClips, true); }
  void PlayBlock() { PlayAudio(blockClips, true); }
  void PlayFight() { PlayAudio(fightClips, false); }
  void PlayWin() { PlayAudio(winClips, false); }
  void PlayGems() { PlayAudio(gemClips, false); }
  void PlayLadder() { PlayAudio(ladderClips, false); }
  // Plays a music loop over and over from now (kMenuMusic, kFightMusic), or stops it (kNoMusic).
  void PlayMusic(int which);

  // Publishes the service and collects the sources of its object.
  void OnStart() override;
  void OnDestroy() override;
  // Starts the music loop again when it has run out.
  void OnFrame() override;

 private:
  // The category name of one of the clip arrays, for the trace.
  std::string_view CategoryOf(const Clips& clips) const;

  std::shared_ptr<const AudioClip> loop_;  // the music playing, or null
};

}  // namespace rf
