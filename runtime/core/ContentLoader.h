#pragma once
// Builds scenes and templates from their JSON files.
//
// An object is {"name", "tag", "layer", "active", "position", "rotation", "scale",
// "components": [{"type": "Name", field: value, ...}], "children": [...]}, or
// {"template": "path", ...overrides} for a copy of a template. References to objects are slash
// paths: from the template's root in a template, from a root's name in a scene.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rf {

class Content;
class Scene;
class Template;

class ContentLoader {
 public:
  // The scene file "scenes/<name>.json"; null, with the error logged, when it is missing or bad.
  static std::unique_ptr<Scene> LoadScene(Content& content, const std::string& name, int buildIndex);
  // A template file {"object": {...}}; throws ContentError when bad.
  static std::shared_ptr<const Template> LoadTemplate(Content& content, const std::filesystem::path& file,
                                                      const std::string& assetPath);
};

// The scene names of "build.json" ({"scenes": [...]}), in build order; empty (logged) when bad.
std::vector<std::string> LoadBuildList(Content& content);

}  // namespace rf
