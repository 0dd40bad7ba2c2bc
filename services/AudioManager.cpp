/*
 * Plays the scene's sound effects and its music loop. Each effect call passes one clip list to
 * PlayAudio, which draws a clip and a pitch, lets PickSource choose from the sources OnStart
 * collected, and tags the sound with its category. Music takes a separate path: PlayMusic records
 * the wanted loop and starts it, and OnFrame starts it again whenever the source falls silent.
 * Effects need OnStart to have run, because the pool is empty before it.
 */
#include "services/AudioManager.h"

#include "runtime/audio/AudioPool.h"
#include "runtime/core/Random.h"

namespace rf {

// The source pool and the current loop are not registered, because OnStart and PlayMusic fill them
// at run time.
void AudioManager::Describe(TypeBuilder<AudioManager>& t) {
  t.Field("stepClips", &AudioManager::stepClips)
      .Field("whooshClips", &AudioManager::whooshClips)
      .Field("hitClips", &AudioManager::hitClips)
      .Field("blockClips", &AudioManager::blockClips)
      .Field("screamClips", &AudioManager::screamClips)
      .Field("deadClips", &AudioManager::deadClips)
      .Field("randomClips", &AudioManager::randomClips)
      .Field("clickClips", &AudioManager::clickClips)
      .Field("samsakClips", &AudioManager::samsakClips)
      .Field("fightClips", &AudioManager::fightClips)
      .Field("winClips", &AudioManager::winClips)
      .Field("gemClips", &AudioManager::gemClips)
      .Field("ladderClips", &AudioManager::ladderClips)
      .Field("menuMusic", &AudioManager::menuMusic)
      .Field("fightMusic", &AudioManager::fightMusic)
      .Field("music", &AudioManager::music);
  // Animation and scene events may call any category.
  t.Method("PlayFootstep", &AudioManager::PlayFootstep)
      .Method("PlayWhoosh", &AudioManager::PlayWhoosh)
      .Method("PlayHit", &AudioManager::PlayHit)
      .Method("PlayScream", &AudioManager::PlayScream)
      .Method("PlayDead", &AudioManager::PlayDead)
      .Method("PlayRandom", &AudioManager::PlayRandom)
      .Method("PlayClick", &AudioManager::PlayClick)
      .Method("PlaySamsak", &AudioManager::PlaySamsak)
      .Method("PlayBlock", &AudioManager::PlayBlock)
      .Method("PlayFight", &AudioManager::PlayFight)
      .Method("PlayWin", &AudioManager::PlayWin)
      .Method("PlayGems", &AudioManager::PlayGems)
      .Method("PlayLadder", &AudioManager::PlayLadder)
      .Method("PlayMusic", &AudioManager::PlayMusic);
}

void AudioManager::OnStart() {
  audioManager = this;
  // Clearing first keeps a second start from listing the same sources twice.
  audioSource.clear();
  for (AudioSource* s : object().GetComponents<AudioSource>()) audioSource.emplace_back(s);
}

void AudioManager::OnDestroy() {
  // Another manager may have published itself since, and its pointer must survive this one's end.
  if (audioManager == this) audioManager = nullptr;
}

void AudioManager::PlayMusic(int which) {
  const std::shared_ptr<const AudioClip> next = which == kMenuMusic    ? menuMusic
                                                : which == kFightMusic ? fightMusic
                                                                       : nullptr;
  // Asking for the loop that is already playing leaves it running instead of starting it over.
  if (next == loop_) return;
  // The choice is stored even without a music source, so OnFrame can start it once there is one.
  loop_ = next;
  if (AudioSource* source = music.Get()) {
    // A one-shot is added to whatever the source is playing, so the old loop has to be stopped
    // first.
    source->Stop();
    if (loop_) source->PlayOneShot(loop_, "music");
  }
}

void AudioManager::OnFrame() {
  AudioSource* source = music.Get();
  // A one-shot plays its clip once, so the repeat comes from this check on every frame.
  if (loop_ && source && !source->IsPlaying()) source->PlayOneShot(loop_, "music");
}

void AudioManager::PlayAudio(const Clips& clips, bool randomPitch) {
  // Both draws happen on every call, so the random sequence does not depend on the pool.
  const int k = Random::Range(0, 30);
  const int index = Random::Range(0, static_cast<int>(clips.size()));
  // An empty category leaves only after the draws, which keeps the sequence the same, and before
  // clips is indexed.
  if (clips.empty()) return;
  const PoolPick pick = PickSource(audioSource);
  // A negative index means there is no source to play on.
  if (pick.index < 0) return;
  AudioSource* source = audioSource[pick.index].Get();
  if (!source) return;  // a saturated pool whose last source was removed
  // Pitch belongs to the source, so changing it on a busy one would bend the sounds already
  // playing. A free one is set back to 1 when no random pitch is wanted, as an earlier sound may
  // have left it at, say, 1.12 (k = 12).
  if (pick.free) source->SetPitch(randomPitch ? 1.0f + static_cast<float>(k) / 100.0f : 1.0f);
  source->PlayOneShot(clips[index], CategoryOf(clips));
}

// Lists are told apart by address and not by content, so callers must pass the member itself: a
// copy gets an empty name. A new category needs its own line here.
std::string_view AudioManager::CategoryOf(const Clips& clips) const {
  if (&clips == &stepClips) return "step";
  if (&clips == &whooshClips) return "whoosh";
  if (&clips == &hitClips) return "hit";
  if (&clips == &blockClips) return "block";
  if (&clips == &screamClips) return "scream";
  if (&clips == &deadClips) return "dead";
  if (&clips == &randomClips) return "random";
  if (&clips == &clickClips) return "click";
  if (&clips == &samsakClips) return "samsak";
  if (&clips == &fightClips) return "fight";
  if (&clips == &winClips) return "win";
  if (&clips == &gemClips) return "gems";
  if (&clips == &ladderClips) return "ladder";
  return {};
}

}  // namespace rf
