#pragma once
// Scenes and the scene loader. A scene owns its root objects. Loads requested during a frame
// happen at the end of that frame, so no handler sees the world change under it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Object;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  size_t RootCount() const { return roots_.size(); }
  Object* GetRoot(size_t i) const { return roots_[i].get(); }
  // The first root with this name, or null.
  Object* FindRoot(std::string_view name) const;

 private:
  friend class Object;
  friend class Engine;
  friend class ContentLoader;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<Object>> roots_;
};

// Progress of a scene requested asynchronously.
class SceneLoad {
 public:
  bool IsDone() const { return state_ && *state_ != 0; }
  // True when the scene loaded; false while pending or when it failed.
  bool Succeeded() const { return state_ && *state_ == 1; }
  float Progress() const { return IsDone() ? 1.0f : 0.0f; }

 private:
  friend class Engine;
  friend class SceneManager;
  std::shared_ptr<int> state_;  // 0 pending, 1 loaded, -1 failed
};

class SceneManager {
 public:
  // Loads a scene of the build list by name at the end of this frame. False (and a log line)
  // when no such scene is in the build; the current scene stays.
  static bool LoadScene(std::string_view name);
  // The same by build position.
  static bool LoadScene(int buildIndex);
  // Starts loading a scene; it becomes active at the end of the next frame.
  static SceneLoad LoadSceneAsync(std::string_view name);
  static const std::string& ActiveSceneName();
  static int ActiveSceneIndex();
  static int SceneCountInBuild();
};

}  // namespace rf
