/*
 * Builds object trees from the JSON of scenes and templates, and reads the list of scenes.
 * TreeBuilder works in two passes: Build creates objects and queues each component with its JSON,
 * then ReadPendingFields fills in the fields, once references to objects anywhere in the file can
 * be found. Before the second pass the caller must make the tree reachable through scene_ or
 * templateRoot_, and the parsed JSON must stay alive until that pass ends. LoadScene and
 * LoadBuildList log a ContentError, while LoadTemplate lets it pass to its caller.
 */
#include "runtime/core/ContentLoader.h"

#include <algorithm>

#include "runtime/core/Content.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Scene.h"

namespace fs = std::filesystem;

namespace rf {

namespace {
// Objects from a root to its deepest leaf, the root included. Only for trees already built
// within the nesting bound.
size_t Height(const Object& o) {
  size_t below = 0;
  for (size_t i = 0; i < o.ChildCount(); ++i) below = std::max(below, Height(*o.GetChild(i)));
  return below + 1;
}
}  // namespace

class TreeBuilder : public LoadContext {
 public:
  TreeBuilder(Content& content, std::string file) : LoadContext(std::move(file)), content_(content) {}

  // References resolve in the tree being built: from the root of a template, or from the
  // roots of a scene by name.
  Object* FindObject(std::string_view path) override {
    Object* found = nullptr;
    if (templateRoot_) {
      found = templateRoot_->FindChild(path);
    } else if (scene_) {
      // A scene path starts with a root's name: "A/B/C" looks up root "A", then the child path
      // "B/C". Without a slash, substr takes the whole path and the root itself is the result.
      const size_t slash = path.find('/');
      Object* root = scene_->FindRoot(path.substr(0, slash));
      found = root && slash != std::string_view::npos ? root->FindChild(path.substr(slash + 1)) : root;
    }
    if (!found) Fail("no object at \"" + std::string(path) + "\"");
    return found;
  }

  std::shared_ptr<const void> LoadAsset(std::type_index type, std::string_view path) override {
    return content_.LoadOrThrow(type, path);
  }

  // Pass 1: objects and components, without field values. `depth` counts the object itself
  // and those above it in the file.
  std::unique_ptr<Object> Build(const Json& j, Object* parent, size_t depth = 1) {
    if (!j.is_object()) detail::TypeFail(*this, "an object", j);
    std::unique_ptr<Object> o;
    size_t deepest = depth;
    // Handled before the key loop, so the object's other keys overwrite the copied values wherever
    // "template" stands in the file. Components and children listed in the file are added after
    // those already in the copy.
    if (j.contains("template")) {
      Push("template");
      if (!j["template"].is_string()) detail::TypeFail(*this, "a template path", j["template"]);
      auto tpl = Load<Template>(j["template"].get<std::string>());
      Pop();
      // The template's root takes this object's own place, hence the minus one: at depth 3, a
      // template of height 4 reaches down to 3 + 4 - 1 = 6.
      deepest = depth + Height(tpl->Prototype()) - 1;
      o = Object::CopyDetached(tpl->Prototype());
    } else {
      o = Object::CreateDetached("Object");
    }
    // Walking, copying and destroying a tree recurse through it.
    if (deepest > Content::kMaxNesting) Fail("objects nest more than " + std::to_string(Content::kMaxNesting) + " deep");
    o->parent_ = parent;
    for (auto& [key, v] : j.items()) {
      Push(key);
      // Already applied above; the empty branch keeps the key from being reported as unknown.
      if (key == "template") {
      } else if (key == "name") {
        Codec<std::string>::Read(v, o->name, *this);
      } else if (key == "tag") {
        Codec<std::string>::Read(v, o->tag, *this);
      } else if (key == "layer") {
        if (v.is_number()) {
          Codec<int>::Read(v, o->layer, *this);
          detail::CheckRange(o->layer, Range{.min = 0, .max = 31}, *this);
        } else {
          std::string name;
          Codec<std::string>::Read(v, name, *this);
          o->layer = LayerFromName(name);
          if (o->layer < 0) Fail("unknown layer \"" + name + "\"");
        }
      } else if (key == "active") {
        Codec<bool>::Read(v, o->activeSelf_, *this);
      } else if (key == "position") {
        Codec<Vec3>::Read(v, o->transform_.localPosition, *this);
      } else if (key == "rotation") {
        Codec<Quat>::Read(v, o->transform_.localRotation, *this);
      } else if (key == "scale") {
        Codec<Vec3>::Read(v, o->transform_.localScale, *this);
        detail::CheckRange(o->transform_.localScale, kScaleRange, *this);
      } else if (key == "components") {
        if (!v.is_array()) detail::TypeFail(*this, "an array", v);
        for (size_t i = 0; i < v.size(); ++i) {
          Push(i);
          AddComponent(*o, v[i]);
          Pop();
        }
      } else if (key == "children") {
        if (!v.is_array()) detail::TypeFail(*this, "an array", v);
        for (size_t i = 0; i < v.size(); ++i) {
          Push(i);
          // Moving the unique_ptr does not move the object, so the parent pointers set inside
          // Build stay valid.
          o->children_.push_back(Build(v[i], o.get(), depth + 1));
          Pop();
        }
      } else {
        Fail("unknown object key \"" + key + "\"");
      }
      Pop();
    }
    return o;
  }

  // Pass 2: field values, once every object of the file exists.
  void ReadPendingFields() {
    for (auto& p : pending_) {
      // Puts back the path saved in pass 1, so that a fault names the component being filled.
      // "type" and "enabled" are passed on because AddComponent has already dealt with them.
      SetSegments(p.path);
      p.component->Type().ReadFields(p.component, *p.json, *this, {"type", "enabled"});
    }
    pending_.clear();
  }

  Scene* scene_ = nullptr;
  Object* templateRoot_ = nullptr;

 private:
  void AddComponent(Object& o, const Json& c) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      Fail("a component needs a \"type\" name");
    const std::string type = c["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::FindComponent(type);
    // A registered type without a create function is reported as unknown too.
    if (!info || !info->create) {
      Push("type");
      Fail("unknown component \"" + type + "\"");
    }
    auto comp = info->create();
    comp->object_ = &o;
    if (c.contains("enabled")) {
      Push("enabled");
      // Written straight to the field and not through SetEnabled, so no OnEnable or OnDisable runs
      // while the tree is being built.
      Codec<bool>::Read(c["enabled"], comp->enabled_, *this);
      Pop();
    }
    // Holds plain pointers: the object owns the component from the next line on, and the caller
    // owns the JSON. The path is copied because Push and Pop keep changing it as building goes on.
    pending_.push_back({comp.get(), &c, Segments()});
    o.components_.push_back(std::move(comp));
  }

  struct Pending {
    Component* component;
    const Json* json;
    std::vector<std::string> path;
  };
  Content& content_;
  std::vector<Pending> pending_;
};

std::unique_ptr<Scene> ContentLoader::LoadScene(Content& content, const std::string& name, int buildIndex) {
  const std::string shown = "scenes/" + name + ".json";
  try {
    auto file = content.Resolve("scenes/" + name, ".json", false);
    if (!file) throw ContentError(shown, "", "scene file not found");
    const Json j = content.ReadJson(*file, shown);
    TreeBuilder b(content, shown);
    if (!j.is_object()) b.Fail("a scene file holds an object");
    auto scene = std::make_unique<Scene>(name, buildIndex);
    b.scene_ = scene.get();
    for (auto& [key, v] : j.items()) {
      if (key == "objects") continue;
      b.Push(key);
      b.Fail("unknown scene key \"" + key + "\"");
    }
    if (j.contains("objects")) {
      const Json& objects = j["objects"];
      b.Push("objects");
      if (!objects.is_array()) detail::TypeFail(b, "an array", objects);
      for (size_t i = 0; i < objects.size(); ++i) {
        b.Push(i);
        // Each root joins the scene before the second pass, so a field can refer to a root that
        // comes later in the file than itself.
        Object::Adopt(b.Build(objects[i], nullptr), nullptr, scene.get());
        b.Pop();
      }
      b.Pop();
    }
    b.ReadPendingFields();
    return scene;
  } catch (const ContentError& e) {
    // One fault anywhere drops the whole half-built scene; the caller gets null, not a partial
    // scene.
    Log(e.what());
    Log("Scene '" + name + "' was not loaded");
    return nullptr;
  }
}

std::shared_ptr<const Template> ContentLoader::LoadTemplate(Content& content, const fs::path& file,
                                                            const std::string& assetPath) {
  const std::string shown = assetPath + ".json";
  const Json j = content.ReadJson(file, shown);
  TreeBuilder b(content, shown);
  if (!j.is_object() || !j.contains("object")) b.Fail("a template file holds {\"object\": {...}}");
  for (auto& [key, v] : j.items()) {
    if (key == "object") continue;
    b.Push(key);
    b.Fail("unknown template key \"" + key + "\"");
  }
  b.Push("object");
  std::unique_ptr<Object> root = b.Build(j["object"], nullptr);
  b.Pop();
  // Set only now because the root does not exist until Build returns, and the next call needs it
  // to resolve references. The local pointer owns the tree until the end, so a fault in the second
  // pass frees it.
  b.templateRoot_ = root.get();
  b.ReadPendingFields();
  const size_t slash = assetPath.rfind('/');
  return std::make_shared<const Template>(slash == std::string::npos ? assetPath : assetPath.substr(slash + 1),
                                          std::move(root));
}

std::vector<std::string> LoadBuildList(Content& content) {
  std::vector<std::string> scenes;
  try {
    auto file = content.Resolve("build", ".json", false);
    if (!file) throw ContentError("build.json", "", "build list not found");
    const Json j = content.ReadJson(*file, "build.json");
    // Serves only as the context that gives faults their file name and place; no tree is built.
    TreeBuilder b(content, "build.json");
    if (!j.is_object() || !j.contains("scenes")) b.Fail("the build list holds {\"scenes\": [...]}");
    b.Push("scenes");
    Codec<std::vector<std::string>>::Read(j["scenes"], scenes, b);
  } catch (const ContentError& e) {
    // A fault is not passed on: when the file is missing or has no "scenes" key, the caller gets
    // an empty list.
    Log(e.what());
  }
  return scenes;
}

}  // namespace rf
