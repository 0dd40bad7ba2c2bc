/*
 * Plays an ad network offline: a load waits out a delay, is settled by seeded random rolls, and a
 * shown ad is built from the engine's own widgets. The ad handles and the client meet in one
 * shared Core, where handles queue loads, open full-screen ads and post notifications. Update
 * drives it all: it counts delays down, advances the video, raises what was posted and then
 * answers the loads that are due. Handles hold the Core weakly and the Core holds raw pointers
 * back, so banners and interstitials enter themselves on construction and leave on destruction.
 */
#include "runtime/ads/HouseAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/WidgetKit.h"

namespace rf {

namespace {

using Kind = HouseAdNetwork::Kind;

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Banner: return "banner";
    case Kind::Interstitial: return "interstitial";
    case Kind::RewardedVideo: return "rewardedVideo";
  }
  return "?";
}

void TraceAd(Kind kind, const char* what) {
  if (Trace::Enabled()) Trace::Emit("adEvent", {{"kind", KindName(kind)}, {"what", what}});
}

// Full-screen ads draw above every screen of the game; the banner just below them.
constexpr int kFullScreenOrder = 1000;
constexpr int kBannerOrder = 900;
// Reference pixels per density-independent point of a banner size.
constexpr float kPointsToPixels = 1.5f;
// Width of the video's progress bar when full; UpdateVideo sizes the fill as a fraction of it, so
// half the video gives 300.
constexpr float kVideoBarWidth = 600;

// ---- widgets --------------------------------------------------------------------------------
using kit::Fill;
using kit::Paint;
using kit::Widget;

void Grade(PictureWidget* p, Color top, Color bottom) {
  p->gradient = true;
  p->color = top;
  p->bottomColor = bottom;
}

Text* Label(Object* o, const std::string& text, float size, bool bold, Color color = {1, 1, 1, 1}) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = bold;
  t->color = color;
  t->richText = false;  // house copy is shown as written
  return t;
}

// A screen canvas of its own, kept across scene changes.
Object* OverlayCanvas(const char* name, int order) {
  Object* root = kit::OverlayCanvas(name, order);
  // Since no scene change removes this canvas, whoever builds one must destroy it: DestroyVisual
  // does so for the banner, CloseOpen for a full-screen ad.
  Object::DontDestroyOnLoad(root);
  return root;
}

void Badge(Object* parent, Vec2 anchor, Vec2 position) {
  Object* b = Widget(parent, "Badge", anchor, anchor, anchor, position, {58, 32});
  Paint(b, {1.0f, 0.84f, 0.2f, 1}, 8);
  Label(Fill(b, "Text"), "AD", 22, true, {0.1f, 0.08f, 0.05f, 1});
}

// Builds the button without any action. Core::Open finds it by the name "AdClose" directly under
// the root and attaches the closing there, so the name and the place in the tree must stay as they
// are.
Object* CloseControl(Object* root) {
  Object* close = Widget(root, "AdClose", {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {76, 76});
  Paint(close, {1, 1, 1, 0.92f}, 38);
  close->AddComponent<Button>();
  Label(Fill(close, "Text"), "X", 40, true, {0.12f, 0.12f, 0.16f, 1});
  return close;
}

// Builds the part that both full-screen ads share and returns its root. The callers add their own
// pieces under "Card", and UpdateVideo later looks up "Card/Title", so these names are part of the
// contract.
Object* FullScreenCard(const char* name, const std::string& title, const std::string& text, Color top,
                       Color bottom) {
  Object* root = OverlayCanvas(name, kFullScreenOrder);
  // The backdrop takes every touch, so nothing of the game below reacts while the ad is up.
  Paint(Fill(root, "Backdrop"), {0.03f, 0.03f, 0.07f, 0.95f}, 0, true);
  Object* card = Widget(root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {840, 500});
  Grade(Paint(card, top, 32), top, bottom);
  Object* titleObj = Widget(card, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -46}, {-40, 120});
  Text* t = Label(titleObj, title, 88, true);
  t->outline = 5;
  t->outlineColor = {0.1f, 0.04f, 0.12f, 1};
  t->shadowOffset = {0, 6};
  Object* body = Widget(card, "Text", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-120, 120});
  Text* b = Label(body, text, 34, false);
  b->wrap = true;
  b->shadowOffset = {0, 3};
  Badge(card, {0, 1}, {22, -22});
  CloseControl(root);
  return root;
}

}  // namespace

// ---- the shared state of the client and its ads ------------------------------------------------
class HouseBanner;
class HouseInterstitial;
class HouseVideo;

// State that must outlive single calls and be reachable from every handle. It has to be owned by a
// shared_ptr, because Open takes a weak reference from it for the close button.
struct HouseAdNetwork::Core : std::enable_shared_from_this<HouseAdNetwork::Core> {
  HouseAdSettings settings;
  std::mt19937 rng;
  // The client's own configuration object, set right after construction and before the first ad is
  // made, as each ad passes it on to its base class.
  std::shared_ptr<RequestConfiguration> config;

  struct Pending {
    int adId;
    Kind kind;
    float remaining;
    bool invalid;  // the request could not be made (no ad unit)
  };
  // Holds at most one entry per ad id, in the order the loads were started; StartLoad keeps it so.
  std::vector<Pending> pending;
  std::vector<std::function<void()>> posted;  // notifications raised at the next update

  bool initPending = false;
  float initRemaining = 0;
  std::function<void(const InitializationStatus&)> onInit;

  // Not owning: the caller holds the banner and interstitial handles. Answers and notifications go
  // through these maps by id, so one meant for a handle that is already gone finds no entry and is
  // dropped.
  std::unordered_map<int, HouseBanner*> banners;
  std::unordered_map<int, HouseInterstitial*> interstitials;
  // Owned by HouseAdNetwork, which creates it in its constructor and deletes it in its destructor.
  HouseVideo* video = nullptr;
  int nextId = 1;

  // The open full-screen ad: owned here, so it outlives the handle that opened it.
  std::optional<Kind> open;
  int openAdId = 0;
  Ref<Object> openRoot;
  float videoElapsed = 0;
  // Game time stands still while a full-screen ad is open; the time scale is left alone, so
  // whatever slow motion was under way goes on where it was once the ad closes.
  Time::PauseHold pause;

  // Indexed by the numeric value of Kind, so a new kind needs a larger array.
  std::optional<AdRequest> last[3];

  // The seed is read from the member, not from the moved-from parameter. This relies on settings
  // being declared before rng, since members are initialised in declaration order.
  explicit Core(HouseAdSettings s) : settings(std::move(s)), rng(static_cast<unsigned>(settings.seed)) {}
  ~Core() { Resume(); }

  // Gives a number from 0 up to but not including 1. Dropping 8 of the generator's 32 bits leaves
  // 24, which a float holds exactly; the largest result is 16777215 / 16777216. Because 1 is never
  // reached, a fill of 1 always fills and a failure of 0 never fails.
  float Roll() { return static_cast<float>(rng() >> 8) / static_cast<float>(1u << 24); }
  const HouseAdSlotSettings& Slot(Kind k) const {
    return k == Kind::Banner ? settings.banner : k == Kind::Interstitial ? settings.interstitial : settings.rewardedVideo;
  }
  void Post(std::function<void()> fn) { posted.push_back(std::move(fn)); }

  // Queues a load for Answer. The delay is taken from the settings here, while the failure and
  // fill chances are read only when the load is answered, so changing those also affects loads
  // already waiting.
  void StartLoad(int adId, Kind kind, const AdRequest& request, bool invalid) {
    last[static_cast<int>(kind)] = request;
    // A new load of the same ad replaces the one still waiting.
    std::erase_if(pending, [&](const Pending& p) { return p.adId == adId; });
    pending.push_back({adId, kind, std::max(0.0f, Slot(kind).loadDelay), invalid});
  }

  // The setting matters only at this moment. Resume releases without looking at it, so switching
  // it off while an ad is open does not leave the game paused.
  void Pause() {
    if (settings.pauseGameWhileOpen) pause.Take();
  }
  void Resume() { pause.Release(); }

  void Open(Kind kind, int adId, Object* root);
  void CloseOpen();
  void Update(float dt);
  void Answer(const Pending& p);
  void UpdateVideo(float dt);
};

// ---- banner ---------------------------------------------------------------------------------
class HouseBanner : public BannerView {
 public:
  // The id comes from one counter shared by all kinds of ad, so removing pending loads by id alone
  // cannot hit an ad of another kind.
  HouseBanner(std::shared_ptr<HouseAdNetwork::Core> core, std::string adUnit, AdSize size, AdPosition position)
      : BannerView(core->config), core_(core), adUnit_(std::move(adUnit)), size_(size), position_(position),
        id_(core->nextId++) {
    core->banners[id_] = this;
  }
  // The lock fails when the client was destroyed first; then there is no map or queue left to
  // clean up, but the strip is still removed.
  ~HouseBanner() override {
    DestroyVisual();
    if (auto c = core_.lock()) {
      c->banners.erase(id_);
      std::erase_if(c->pending, [&](const HouseAdNetwork::Core::Pending& p) { return p.adId == id_; });
    }
  }

  // May be called before the load has been answered: the wish is remembered, and Loaded brings the
  // banner up later.
  void Show() override {
    wanted_ = true;
    Refresh();
  }
  void Hide() override {
    wanted_ = false;
    Refresh();
  }
  bool IsShowing() const override { return loaded_ && wanted_; }

  void Loaded() {
    loaded_ = true;
    Refresh();
  }
  bool VisualShown() const {
    Object* o = visual_.Get();
    return o && o->activeSelf();
  }

 protected:
  // Unlike the interstitial, a banner stays loaded while a new load is under way, so a failed
  // reload leaves the current strip on screen.
  void Load(const AdRequest& request) override {
    if (auto c = core_.lock()) c->StartLoad(id_, Kind::Banner, request, adUnit_.empty());
  }

 private:
  // Brings the strip in line with the two flags. It is built on the first showing and afterwards
  // only switched on and off. Without an engine the flags alone carry the state, and IsShowing
  // still answers from them. Only a real change is traced, so a second Show in a row emits
  // nothing.
  void Refresh() {
    const bool show = loaded_ && wanted_;
    if (!Engine::Exists()) return;
    // A banner built just now is already active: its first showing is traced all the same.
    const bool built = show && !visual_;
    if (built) Build();
    if (Object* o = visual_.Get()) {
      if (built || o->activeSelf() != show) TraceAd(Kind::Banner, show ? "shown" : "hidden");
      o->SetActive(show);
    }
  }
  void Build() {
    auto c = core_.lock();
    if (!c) return;
    Object* root = OverlayCanvas("House Banner", kBannerOrder);
    const bool top = position_ == AdPosition::Top;
    const Vec2 anchor{0.5f, top ? 1.0f : 0.0f};
    // The standard 320 by 50 banner becomes 480 by 75 reference pixels.
    const Vec2 px{size_.width * kPointsToPixels, size_.height * kPointsToPixels};
    Object* strip = Widget(root, "Strip", anchor, anchor, anchor, {0, 0}, px);
    // A finger on the banner is a finger on an ad, not on the game.
    Grade(Paint(strip, {}, 12, true), {1.0f, 0.58f, 0.16f, 1}, {0.84f, 0.16f, 0.14f, 1});
    Badge(strip, {0, 0.5f}, {10, 16});
    Object* label = Widget(strip, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {34, 0}, {-84, 0});
    Text* t = Label(label, c->settings.bannerText, 26, true);
    t->outline = 3;
    t->outlineColor = {0.35f, 0.05f, 0.05f, 1};
    visual_ = root;
  }
  void DestroyVisual() {
    if (Object* o = visual_.Get(); o && Engine::Exists()) Object::Destroy(o);
    visual_ = nullptr;
  }

  std::weak_ptr<HouseAdNetwork::Core> core_;
  std::string adUnit_;
  AdSize size_;
  AdPosition position_;
  int id_;
  bool loaded_ = false;
  bool wanted_ = false;
  Ref<Object> visual_;
};

// ---- interstitial ---------------------------------------------------------------------------
class HouseInterstitial : public InterstitialAd {
 public:
  HouseInterstitial(std::shared_ptr<HouseAdNetwork::Core> core, std::string adUnit)
      : InterstitialAd(core->config), core_(core), adUnit_(std::move(adUnit)), id_(core->nextId++) {
    core->interstitials[id_] = this;
  }
  // An interstitial still on screen is not closed here, because the Core owns it. Its later
  // notifications find no handle under this id and are dropped.
  ~HouseInterstitial() override {
    if (auto c = core_.lock()) {
      c->interstitials.erase(id_);
      std::erase_if(c->pending, [&](const HouseAdNetwork::Core::Pending& p) { return p.adId == id_; });
    }
  }

  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    auto c = core_.lock();
    // When another full-screen ad is open the call does nothing and the ad stays loaded, so it can
    // be shown later.
    if (!c || !loaded_ || c->open) return;
    loaded_ = false;  // an ad is shown once
    const auto& s = c->settings;
    Object* root = nullptr;
    if (Engine::Exists()) {
      root = FullScreenCard("House Interstitial", s.interstitialTitle, s.interstitialText, {0.99f, 0.6f, 0.14f, 1},
                            {0.76f, 0.12f, 0.2f, 1});
      Object* card = root->FindChild("Card");
      Text* stars = Label(Widget(card, "Stars", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {600, 70}),
                          "\u2605 \u2605 \u2605 \u2605 \u2605", 56, true, {1, 0.88f, 0.3f, 1});
      stars->outline = 3;
      stars->outlineColor = {0.45f, 0.1f, 0.05f, 1};
    }
    // The root is null without an engine; the Core then still counts the ad as open until it is
    // closed.
    c->Open(Kind::Interstitial, id_, root);
    // The id is captured instead of the handle, because the caller may destroy the handle before
    // the next update raises this.
    const int id = id_;
    std::weak_ptr<HouseAdNetwork::Core> weak = c;
    c->Post([weak, id] {
      if (auto cc = weak.lock())
        if (auto it = cc->interstitials.find(id); it != cc->interstitials.end()) it->second->OnAdOpening.Raise(*it->second);
    });
  }
  void Loaded() { loaded_ = true; }

 protected:
  void Load(const AdRequest& request) override {
    // A new load gives up the ad already held: IsLoaded is false until the answer, and stays false
    // if it fails.
    loaded_ = false;
    if (auto c = core_.lock()) c->StartLoad(id_, Kind::Interstitial, request, adUnit_.empty());
  }

 private:
  std::weak_ptr<HouseAdNetwork::Core> core_;
  std::string adUnit_;
  int id_;
  bool loaded_ = false;
};

// ---- rewarded video -------------------------------------------------------------------------
class HouseVideo : public RewardedVideoAd {
 public:
  explicit HouseVideo(std::shared_ptr<HouseAdNetwork::Core> core)
      : RewardedVideoAd(core->config), core_(core), id_(core->nextId++) {}

  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    auto c = core_.lock();
    if (!c || !loaded_ || c->open) return;
    loaded_ = false;
    const auto& s = c->settings;
    Object* root = nullptr;
    if (Engine::Exists()) {
      root = FullScreenCard("House Video", s.videoTitle, s.videoText, {0.2f, 0.52f, 0.98f, 1}, {0.42f, 0.16f, 0.74f, 1});
      Object* card = root->FindChild("Card");
      Object* bar = Widget(card, "Bar", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 56}, {kVideoBarWidth, 26});
      Paint(bar, {0.06f, 0.05f, 0.12f, 0.75f}, 13);
      Paint(Widget(bar, "Fill", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 26}), {1.0f, 0.82f, 0.22f, 1}, 13);
      Text* count = Label(Widget(card, "Countdown", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 92}, {600, 44}), "", 30, true);
      count->color = {1, 0.92f, 0.6f, 1};
    }
    c->Open(Kind::RewardedVideo, id_, root);
    // Sets the bar and the countdown before the first frame is drawn. It must follow Open, which
    // marks the video as open and resets its elapsed time; before that, UpdateVideo would return
    // at once.
    c->UpdateVideo(0);
    std::weak_ptr<HouseAdNetwork::Core> weak = c;
    c->Post([weak] {
      if (auto cc = weak.lock()) cc->video->OnAdOpening.Raise(*cc->video);
    });
    c->Post([weak] {
      if (auto cc = weak.lock()) cc->video->OnAdStarted.Raise(*cc->video);
    });
  }
  void Loaded() { loaded_ = true; }
  int Id() const { return id_; }

 protected:
  void Load(const AdRequest& request, const std::string& adUnitId) override {
    loaded_ = false;
    if (auto c = core_.lock()) c->StartLoad(id_, Kind::RewardedVideo, request, adUnitId.empty());
  }

 private:
  std::weak_ptr<HouseAdNetwork::Core> core_;
  int id_;
  bool loaded_ = false;
};

// ---- the client's clock -----------------------------------------------------------------------
void HouseAdNetwork::Core::Open(Kind kind, int adId, Object* root) {
  open = kind;
  openAdId = adId;
  openRoot = root;
  videoElapsed = 0;
  Pause();
  TraceAd(kind, "opened");
  if (root)
    if (Object* close = root->FindChild("AdClose"))
      if (auto* button = close->GetComponent<Button>()) {
        // The button may outlive the client by a frame (destruction is deferred).
        button->AddListener([weak = weak_from_this()] {
          if (auto c = weak.lock()) c->CloseOpen();
        });
      }
}

// The one way an ad closes, whether by its button, CloseOpenAd, the end of the video or the
// client's destruction. The state is copied and cleared first, so a second call in the same frame
// returns at once and the closing is reported once. A video closed early posts only OnAdClosed,
// without a reward.
void HouseAdNetwork::Core::CloseOpen() {
  if (!open) return;
  const Kind kind = *open;
  const int adId = openAdId;
  open.reset();
  openAdId = 0;
  if (Object* o = openRoot.Get(); o && Engine::Exists()) Object::Destroy(o);
  openRoot = nullptr;
  Resume();
  TraceAd(kind, "closed");
  if (kind == Kind::Interstitial) {
    Post([this, adId] {
      if (auto it = interstitials.find(adId); it != interstitials.end()) it->second->OnAdClosed.Raise(*it->second);
    });
  } else if (kind == Kind::RewardedVideo) {
    Post([this] { video->OnAdClosed.Raise(*video); });
  }
}

// Settles one load and tells its ad. The checks run in a fixed order: a missing ad unit, then the
// network failure, then the fill. With failure 0.2 and fill 0.5, rolls of 0.35 and 0.6 pass the
// failure check but miss the fill, so the answer is NoFill.
void HouseAdNetwork::Core::Answer(const Pending& p) {
  // Two rolls for every load, whatever the settings, so one load's outcome never shifts the next.
  const float failRoll = Roll();
  const float fillRoll = Roll();
  const HouseAdSlotSettings& slot = Slot(p.kind);
  AdFailedToLoadArgs failure;
  bool ok = true;
  if (p.invalid) {
    ok = false;
    failure = {AdErrorCode::InvalidRequest, "the request names no ad unit"};
  } else if (failRoll < slot.failure) {
    ok = false;
    failure = {AdErrorCode::NetworkError, "network error"};
  } else if (fillRoll >= slot.fill) {
    ok = false;
    failure = {AdErrorCode::NoFill, "no ad to show"};
  }
  TraceAd(p.kind, ok ? "loaded" : "failedToLoad");
  switch (p.kind) {
    case Kind::Banner:
      if (auto it = banners.find(p.adId); it != banners.end()) {
        HouseBanner* b = it->second;
        if (ok) {
          // The ad is marked as loaded before the handlers run, so a handler that calls Show from
          // OnAdLoaded succeeds. The same order holds for the other two kinds.
          b->Loaded();
          b->OnAdLoaded.Raise(*b);
        } else {
          b->OnAdFailedToLoad.Raise(*b, failure);
        }
      }
      break;
    case Kind::Interstitial:
      if (auto it = interstitials.find(p.adId); it != interstitials.end()) {
        HouseInterstitial* a = it->second;
        if (ok) {
          a->Loaded();
          a->OnAdLoaded.Raise(*a);
        } else {
          a->OnAdFailedToLoad.Raise(*a, failure);
        }
      }
      break;
    case Kind::RewardedVideo:
      if (ok) {
        video->Loaded();
        video->OnAdLoaded.Raise(*video);
      } else {
        video->OnAdFailedToLoad.Raise(*video, failure);
      }
      break;
  }
}

// Advances the open video in real time, which goes on while game time is paused. With a length of
// 5 and 2.2 seconds elapsed, the bar is 0.44 full, or 264 wide, and the countdown rounds 2.8 up to
// "Reward in 3".
void HouseAdNetwork::Core::UpdateVideo(float dt) {
  // An empty optional compares unequal too, so this also returns when nothing is open.
  if (open != Kind::RewardedVideo) return;
  videoElapsed += dt;
  const float length = std::max(0.0f, settings.videoSeconds);
  // A length of zero counts as fully played and avoids a division by zero.
  const float fraction = length > 0 ? std::min(1.0f, videoElapsed / length) : 1.0f;
  if (Object* root = openRoot.Get()) {
    if (Object* fill = root->FindChild("Card/Bar/Fill"))
      if (auto* rt = fill->GetComponent<RectTransform>()) rt->sizeDelta.x = kVideoBarWidth * fraction;
    if (Object* count = root->FindChild("Card/Countdown"))
      if (auto* t = count->GetComponent<Text>()) {
        const int left = static_cast<int>(std::ceil(std::max(0.0f, length - videoElapsed)));
        t->text = left > 0 ? "Reward in " + std::to_string(left) : "Reward earned!";
      }
    if (Object* title = root->FindChild("Card/Title")) {
      // The title swells and shrinks between 0.96 and 1.04 of its size.
      const float pulse = 1 + 0.04f * std::sin(videoElapsed * 5.0f);
      title->transform().localScale = {pulse, pulse, 1};
    }
  }
  // Stands outside the widget block so the video also pays without an engine. The reward is posted
  // before CloseOpen posts the closing, so handlers hear OnAdRewarded first and already know the
  // outcome when OnAdClosed arrives.
  if (videoElapsed >= length) {
    TraceAd(Kind::RewardedVideo, "rewarded");
    Post([this] { video->OnAdRewarded.Raise(*video, Reward{"continue", 1}); });
    CloseOpen();
  }
}

// Time is counted down first and handlers run afterwards, so a load that a handler starts loses
// none of this frame's time.
void HouseAdNetwork::Core::Update(float dt) {
  if (initPending) {
    initRemaining -= dt;
    if (initRemaining <= 0) {
      initPending = false;
      auto cb = std::move(onInit);
      // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
      onInit = nullptr;
      Post([cb] {
        if (cb) cb(InitializationStatus{true});
      });
    }
  }
  // Loads that come due; answering one may start another (it waits for a later update).
  std::vector<Pending> due;
  // Due loads are taken out of the queue before any handler runs, because a handler may call Load,
  // which changes pending and would invalidate this iterator. A delay of 0 is answered at the next
  // update.
  for (auto it = pending.begin(); it != pending.end();) {
    it->remaining -= dt;
    if (it->remaining <= 0) {
      due.push_back(*it);
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  // Runs before the posted list is taken, so a video that ends in this frame pays and closes in
  // this frame.
  UpdateVideo(dt);
  // Notifications of shows and closes first (they happened earlier), then the answered loads.
  std::vector<std::function<void()>> now;
  // Handlers may post while these run; swapping the list out keeps the loop from walking a vector
  // that grows under it.
  now.swap(posted);
  for (auto& fn : now) fn();
  for (const Pending& p : due) Answer(p);
  // Whatever the handlers started to show or close is raised now too, not a frame late.
  while (!posted.empty()) {
    // The rounds come to an end: showing uses up a loaded ad, and a new load is not answered
    // before a later update.
    now.clear();
    now.swap(posted);
    for (auto& fn : now) fn();
  }
}

// ---- the client -------------------------------------------------------------------------------
HouseAdNetwork::HouseAdNetwork(HouseAdSettings settings) : core_(std::make_shared<Core>(std::move(settings))) {
  core_->config = config_;
  core_->video = new HouseVideo(core_);
}

// The order matters. Closing removes the ad's widgets and lets game time run again, but also posts
// a notification that uses the video pointer, so the list is cleared before the video is deleted.
// Handlers therefore hear nothing of a closing caused by the client's end.
HouseAdNetwork::~HouseAdNetwork() {
  core_->CloseOpen();
  core_->posted.clear();
  delete core_->video;
  core_->video = nullptr;
}

HouseAdSettings& HouseAdNetwork::Settings() { return core_->settings; }

// A second call before completion replaces the callback and restarts the delay. Loads do not wait
// for initialisation.
void HouseAdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  core_->onInit = std::move(onComplete);
  core_->initPending = true;
  core_->initRemaining = std::max(0.0f, core_->settings.initDelay);
}

// An empty ad unit is accepted here and reported as InvalidRequest once a load is answered.
std::unique_ptr<BannerView> HouseAdNetwork::CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
  return std::make_unique<HouseBanner>(core_, adUnitId, size, position);
}

std::unique_ptr<InterstitialAd> HouseAdNetwork::CreateInterstitial(const std::string& adUnitId) {
  return std::make_unique<HouseInterstitial>(core_, adUnitId);
}

RewardedVideoAd& HouseAdNetwork::RewardedVideo() { return *core_->video; }

// A negative step is treated as zero; otherwise it would lengthen every wait.
void HouseAdNetwork::Update(float realSeconds) { core_->Update(std::max(0.0f, realSeconds)); }

bool HouseAdNetwork::FullScreenOpen() const { return core_->open.has_value(); }

std::optional<HouseAdNetwork::Kind> HouseAdNetwork::OpenKind() const { return core_->open; }

// With an engine the strip's actual state decides; without one there is no strip, so the banner's
// flags do.
bool HouseAdNetwork::BannerShowing() const {
  for (auto& [id, banner] : core_->banners)
    if (banner->VisualShown() || (!Engine::Exists() && banner->IsShowing())) return true;
  return false;
}

// The ad is gone at once, but OnAdClosed is raised only when Update next works through the posted
// list.
bool HouseAdNetwork::CloseOpenAd() {
  if (!core_->open) return false;
  core_->CloseOpen();
  return true;
}

// Empty until the first load of that kind. The request is recorded when the load starts, even if
// it names no ad unit.
std::optional<AdRequest> HouseAdNetwork::LastRequest(Kind kind) const { return core_->last[static_cast<int>(kind)]; }

int HouseAdNetwork::PendingLoads() const { return static_cast<int>(core_->pending.size()); }

}  // namespace rf
