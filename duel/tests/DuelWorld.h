#pragma once
// A headless duel for the fighters' tests: the real engine with input, tweens and physics at a
// fixed frame time and seed, a match manager, and fighters built in code the way the content
// builds them (root with controller and muscle control, "Animated" body, puppet on child 1,
// anchor on child 2, striking markers on the four limb paths below "Marionette").
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "data/DataTypes.h"
#include "data/MuscleSetting.h"
#include "data/SkillData.h"
#include "duel/ActorControl.h"
#include "duel/AttackingBody.h"
#include "duel/ButtonControl.h"
#include "duel/CustomAnimation.h"
#include "duel/DuelTypes.h"
#include "duel/EnemyControl.h"
#include "duel/MusclesControl.h"
#include "duel/TargetHit.h"
#include "duel/TouchControl.h"
#include "match/GameManager.h"
#include "match/MatchTypes.h"
#include "runtime/anim/AnimTypes.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/puppet/PuppetController.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/tween/TweenSystem.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/UiTypes.h"
#include "services/AudioManager.h"
#include "services/ServiceTypes.h"

namespace rf::test {

inline constexpr double kDt = 1.0 / 60;

inline constexpr const char* kHandL = "Marionette/Torso/Chest/Arm.L/Forearm.L/Hand.L";
inline constexpr const char* kHandR = "Marionette/Torso/Chest/Arm.R/Forearm.R/Hand.R";
inline constexpr const char* kFootL = "Marionette/Torso/Thigh.L/Calve.L/Foot.L";
inline constexpr const char* kFootR = "Marionette/Torso/Thigh.R/Calve.R/Foot.R";

// One fighter and the parts the tests reach for.
struct Fighter {
  Object* root = nullptr;
  ActorControl* control = nullptr;
  EnemyControl* enemy = nullptr;  // set for an enemy
  MusclesControl* muscles = nullptr;
  Object* animated = nullptr;
  Rigidbody* body = nullptr;
  Animator* animator = nullptr;
  PuppetController* puppet = nullptr;
  Object* anchor = nullptr;
  TargetHit* receiver = nullptr;  // on the puppet's torso
  Object* torso = nullptr;

  AttackingBody* Marker(const char* path) const { return root->FindChild(path)->GetComponent<AttackingBody>(); }
  Object* Limb(const char* path) const { return root->FindChild(path); }
};

// The settings of the puppet's four reacting muscles: pin weights that tell them apart.
inline constexpr HumanBone kMuscleBones[] = {HumanBone::Hips, HumanBone::Head, HumanBone::LeftHand,
                                             HumanBone::RightHand};
inline constexpr float kAuthoredPins[] = {0.9f, 0.8f, 0.7f, 0.6f};

class DuelWorld {
 public:
  DuelWorld() : engine(Options()) {
    Input().Reset();
    Input().SetScreenSize(1280, 720);
    InstallInput(engine, "");
    InstallAudio(engine);
    engine.AddSystem(std::make_unique<TweenSystem>());
    physics = &InstallPhysics(engine);
    const auto store = std::filesystem::temp_directory_path() / "ragfight_duel_tests_prefs.json";
    std::filesystem::remove(store);
    Prefs().Open(store.string());
  }
  ~DuelWorld() { Time::SetTimeScale(1); }

  static EngineOptions Options() {
    SetLogToStderr(false);
    RegisterAudioTypes();
    RegisterUiTypes();
    RegisterAnimTypes();
    RegisterPhysicsTypes();
    RegisterDataTypes();
    RegisterServiceTypes();
    RegisterMatchTypes();
    RegisterDuelTypes();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_DUEL_TEST_CONTENT;
    o.fixedStep = 1.0f / 50;
    o.seed = 7;
    return o;
  }

  void Frames(int n, double dt = kDt) { engine.RunFrames(n, dt); }
  // Runs frames until `seconds` of game time have passed.
  void RunFor(double seconds, double dt = kDt) {
    const double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) engine.Frame(dt);
  }

  // The match manager, with nothing spawned (the tests are not in the duel scene).
  GameManager& Manager() {
    if (!manager) {
      Object* o = Object::Create("GameManager");
      manager = o->AddComponent<GameManager>();
    }
    return *manager;
  }

  // A fighter standing at x, facing +x (player) or −x (enemy), with a 2 kg body that stays in
  // its plane and does not fall.
  Fighter MakeFighter(bool enemy, float x = 0) {
    const char* side = enemy ? "Enemy" : "Player";
    Fighter f;
    f.root = Object::Create(enemy ? "Enemy" : "Fighter");
    f.root->tag = side;
    f.root->transform().SetPosition({x, 0, 0});

    f.animated = Object::Create("Animated", f.root);
    f.animated->transform().localPosition = {0, 1, 0};
    f.body = f.animated->AddComponent<Rigidbody>();
    f.body->SetMass(2);
    f.body->SetUseGravity(false);
    f.body->SetFreeze(Axes::Z, Axes::All);
    auto* box = f.animated->AddComponent<BoxCollider>();
    box->size = {0.4f, 1.6f, 0.4f};
    f.animator = f.animated->AddComponent<Animator>();
    f.animator->controller = Content::Current().Load<AnimatorController>("Anim/Fighter");
    f.animated->AddComponent<CustomAnimation>();

    Object* marionette = Object::Create("Marionette", f.root);
    f.puppet = marionette->AddComponent<PuppetController>();
    f.puppet->targetRoot = f.animated;
    f.torso = Object::Create("Torso", marionette);
    Object* chest = Object::Create("Chest", f.torso);
    auto limb = [&](Object* parent, const char* a, const char* b, const char* c) {
      Object* o = Object::Create(c, Object::Create(b, Object::Create(a, parent)));
      o->tag = side;
      o->AddComponent<AttackingBody>()->tagger = side;
      return o;
    };
    Object* handL = limb(chest, "Arm.L", "Forearm.L", "Hand.L");
    Object* handR = limb(chest, "Arm.R", "Forearm.R", "Hand.R");
    Object* footL = limb(f.torso, "Thigh.L", "Calve.L", "Foot.L");
    Object* footR = limb(f.torso, "Thigh.R", "Calve.R", "Foot.R");
    Object* parts[] = {f.torso, Object::Create("Head", chest), handL, handR};
    for (int i = 0; i < 4; ++i) {
      Muscle m;
      m.part = parts[i];
      m.target = f.animated;
      m.bone = kMuscleBones[i];
      f.puppet->muscles.push_back(m);
    }
    (void)footL;
    (void)footR;
    f.receiver = f.torso->AddComponent<TargetHit>();
    f.receiver->_tag = enemy ? "Player" : "Enemy";

    f.anchor = Object::Create("Anchor", f.root);
    f.anchor->transform().localPosition = {0, 1, 0};

    if (enemy) {
      f.enemy = f.root->AddComponent<EnemyControl>();
      f.control = f.enemy;
    } else {
      f.control = f.root->AddComponent<ActorControl>();
    }
    f.control->_animatedAnimator = f.animator;
    f.control->rbody = f.body;
    f.control->marionette = f.puppet;
    f.control->maxHP = 100;
    f.control->maxSTM = 5;
    f.control->mvSpeed = 5;
    f.control->attackDamage = 10;
    f.muscles = f.root->AddComponent<MusclesControl>();
    for (float pin : kAuthoredPins) {
      auto s = std::make_shared<MuscleSetting>();
      s->PinWeight = pin;
      f.muscles->muscleSettings.push_back(s);
    }
    return f;
  }

  // The player and an enemy, both known to the match manager, after their first frames.
  struct Duel {
    Fighter player, enemy;
  };
  Duel MakeDuel() {
    GameManager& gm = Manager();
    Duel d{MakeFighter(false, 0), MakeFighter(true, 1.5f)};
    gm.player = d.player.root;
    gm.playerControl = d.player.control;
    gm.puppetPlayer = d.player.puppet;
    gm.enemy = d.enemy.root;
    gm.enemyControl = d.enemy.enemy;
    gm.puppetEnemy = d.enemy.puppet;
    Frames(1);
    return d;
  }

  // The scene's sound service: one silent clip in every category and four sources. It
  // publishes itself on its first frame.
  AudioManager& Audio() {
    Object* o = Object::Create("Audio");
    for (int i = 0; i < 4; ++i) o->AddComponent<AudioSource>();
    auto* audio = o->AddComponent<AudioManager>();
    for (auto* clips : {&audio->stepClips, &audio->whooshClips, &audio->hitClips, &audio->blockClips,
                        &audio->screamClips, &audio->deadClips, &audio->randomClips, &audio->clickClips,
                        &audio->samsakClips})
      clips->push_back(AudioClip::Silent("clip", 0.05));
    return *audio;
  }

  // A contact of `limb` (its rigid body's object) on a receiver, as the physics reports it.
  static void Touch(Component& receiver, Object& limb) {
    Collision c;
    c.gameObject = &limb;
    receiver.OnContactBegin(c);
  }
  // A contact on `limb`'s marker of another collider of `other`.
  static void Touch(AttackingBody& marker, Collider& other) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.gameObject = c.rigidbody ? &c.rigidbody->object() : &other.object();
    marker.OnContactBegin(c);
  }

  Engine engine;
  PhysicsSystem* physics = nullptr;
  GameManager* manager = nullptr;
};

}  // namespace rf::test
