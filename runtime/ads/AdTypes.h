#pragma once
// The small value types of the ad network client: request settings, requests, sizes, errors,
// rewards, and the notifications an ad raises.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rf {

// Settings that every request of the client goes out under.
struct RequestConfiguration {
  // Tags every request as aimed at children, so the network serves child-safe ads only.
  bool tagForChildDirectedTreatment = false;
  // The most mature ad content allowed: "G", "PG", "T" or "MA"; empty leaves the network's own.
  std::string maxAdContentRating;
};

// One ad request. Keywords help the network pick an ad; they are never logged.
class AdRequest {
 public:
  // Builds a request: AdRequest::Builder().AddKeyword("game").Build().
  class Builder {
   public:
    // Adds one keyword (empty ones are dropped).
    Builder& AddKeyword(std::string keyword);
    AdRequest Build() const;

   private:
    std::vector<std::string> keywords_;
  };

  AdRequest() = default;
  const std::vector<std::string>& Keywords() const { return keywords_; }

 private:
  std::vector<std::string> keywords_;
};

// A banner's size in density-independent points.
struct AdSize {
  int width = 320;
  int height = 50;
  // The network's standard banner.
  static AdSize Banner() { return {320, 50}; }
  bool operator==(const AdSize&) const = default;
};

// Where a banner is anchored on the screen.
enum class AdPosition { Top, Bottom };

// Why a load failed.
enum class AdErrorCode { InvalidRequest = 1, NetworkError = 2, NoFill = 3 };

// The arguments of a failed-to-load notification.
struct AdFailedToLoadArgs {
  AdErrorCode code = AdErrorCode::NoFill;
  std::string message;  // a plain description, free of identifiers
};

// What a watched rewarded video pays.
struct Reward {
  std::string type;
  double amount = 0;
};

// The outcome of initialising the client.
struct InitializationStatus {
  bool ready = false;
};

// A notification an ad raises: handlers subscribe and unsubscribe by id. The client raises it
// on the main thread, at the ad service's point of the frame; a handler should only note what
// happened (set a flag) and leave the acting to the main thread's next look.
template <class... Args>
class AdEvent {
 public:
  // Adds a handler; returns an id for Unsubscribe.
  int Subscribe(std::function<void(Args...)> handler) {
    handlers_.push_back({nextId_, std::move(handler)});
    return nextId_++;
  }
  void Unsubscribe(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->id == id) {
        handlers_.erase(it);
        return;
      }
  }
  size_t HandlerCount() const { return handlers_.size(); }
  // Calls every handler in subscription order (client use). Handlers may subscribe or
  // unsubscribe while it runs; the call goes to the ones subscribed when it began.
  void Raise(Args... args) const {
    auto copy = handlers_;
    for (auto& h : copy) h.fn(args...);
  }

 private:
  struct Handler {
    int id;
    std::function<void(Args...)> fn;
  };
  std::vector<Handler> handlers_;
  int nextId_ = 1;
};

}  // namespace rf
