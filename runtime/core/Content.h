#pragma once
// Content: the folder of authored JSON scenes, templates and records (and pictures, sounds,
// fonts), with mod folders layered on top. Every path is resolved inside these roots only:
// player-stored values flow into asset paths, so nothing may climb out.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/core/Reflect.h"

namespace rf {

class Object;

// Base of the named data records; the asset name is the file name without extension.
class Record {
 public:
  virtual ~Record() = default;
  std::string assetName;
};

// An object tree authored as a file, copied into scenes with Object::Instantiate.
class Template {
 public:
  Template(std::string assetName, std::unique_ptr<Object> prototype);
  ~Template();
  const std::string& AssetName() const { return assetName_; }
  // The tree that copies are made from; it lives in no scene and gets no moments.
  const Object& Prototype() const { return *prototype_; }

 private:
  std::string assetName_;
  std::unique_ptr<Object> prototype_;
};

class Content {
 public:
  // How deep objects may nest in a scene or template, and assets load one another: far more
  // than authored content needs, far less than would exhaust the stack.
  static constexpr size_t kMaxNesting = 64;
  // A content file larger than this (bytes) is refused unread; the shipped ones are a few hundred KB.
  static constexpr size_t kMaxJsonFileBytes = size_t{32} << 20;

  // The first root is the content folder; mods follow, later ones replacing earlier files.
  Content(std::string root, std::vector<std::string> mods);
  ~Content();

  // The content of the running engine.
  static Content& Current();

  // The file for an asset path plus extension, searched in the mods (last first) and then the
  // content folder. Empty, with a log line, when the path is absolute, climbs with "..", leaves
  // a root through a link, or names nothing.
  std::optional<std::filesystem::path> Resolve(std::string_view assetPath, std::string_view extension,
                                               bool logMissing = true) const;
  // Asset paths (without extension) of the files with this extension directly in a folder,
  // merged over all roots and sorted.
  std::vector<std::string> List(std::string_view folder, std::string_view extension) const;

  // One asset by path ("Item/0_Brenno"); null, with a log line naming the fault, when it is
  // missing or bad. Loaded assets are shared and cached.
  template <class A>
  std::shared_ptr<const A> Load(std::string_view path) {
    return std::static_pointer_cast<const A>(LoadLogged(typeid(A), path));
  }
  // Every asset of this kind directly in a folder ("Item"), in name order.
  template <class A>
  std::vector<std::shared_ptr<const A>> LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<const A>> out;
    for (auto& p : LoadAllOf(typeid(A), folder)) out.push_back(std::static_pointer_cast<const A>(p));
    return out;
  }

  // Reads and parses a JSON file of the content; throws ContentError naming the file.
  Json ReadJson(const std::filesystem::path& file, const std::string& shownName) const;

  // How one kind of asset loads: its file extensions (tried in order) and a reader that
  // returns the asset or throws ContentError. `kind` filters folder listings (records of
  // another type in the same folder are skipped); may be null.
  struct Loader {
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<const void>(Content&, const std::filesystem::path&, const std::string& assetPath)> load;
    std::function<bool(Content&, const std::filesystem::path&)> isKind;
    // A mod's file of this kind that fails to load (a ContentError) is logged and the shipped
    // file of the same name is loaded instead: for media, where the game cannot go without.
    bool keepShippedOnFault = false;
  };
  static void RegisterLoader(std::type_index type, Loader loader);
  template <class R>
  static void RegisterRecord();

  // Loads an asset or throws ContentError (used while loading other content).
  std::shared_ptr<const void> LoadOrThrow(std::type_index type, std::string_view path);
  // The folder of the content (canonical), for messages and tools.
  const std::filesystem::path& ContentFolder() const { return roots_.back(); }

 private:
  std::shared_ptr<const void> LoadLogged(std::type_index type, std::string_view path);
  std::vector<std::shared_ptr<const void>> LoadAllOf(std::type_index type, std::string_view folder);
  static std::unordered_map<std::type_index, Loader>& Loaders();

  std::optional<std::filesystem::path> ResolveQuiet(std::string_view assetPath, std::string_view extension,
                                                   std::string* refusal) const;

  std::vector<std::filesystem::path> roots_;  // canonical; mods first, content last
  std::unordered_map<std::string, std::shared_ptr<const void>> cache_;
  std::unordered_set<std::string> loading_;
};

// Game-facing resource loading over the running engine's content.
class Resources {
 public:
  template <class A>
  static std::shared_ptr<const A> Load(std::string_view path) {
    return Content::Current().Load<A>(path);
  }
  template <class A>
  static std::vector<std::shared_ptr<const A>> LoadAll(std::string_view folder) {
    return Content::Current().LoadAll<A>(folder);
  }
};

namespace detail {
// Reads a record file's fields into `self` (the record as its own type) and names it.
void FillRecord(Content& content, const std::filesystem::path& file, const std::string& assetPath,
                const TypeInfo& type, void* self, Record& record);
bool IsRecordOfType(Content& content, const std::filesystem::path& file, const std::string& typeName);
}  // namespace detail

template <class R>
void Content::RegisterRecord() {
  static_assert(std::is_base_of_v<Record, R>);
  RegisterLoader(typeid(R),
                 {{".json"},
                  [](Content& c, const std::filesystem::path& f, const std::string& p) {
                    auto r = std::make_shared<R>();
                    detail::FillRecord(c, f, p, TypeOf<R>(), r.get(), *r);
                    return std::shared_ptr<const void>(std::shared_ptr<const R>(std::move(r)));
                  },
                  [](Content& c, const std::filesystem::path& f) {
                    return detail::IsRecordOfType(c, f, TypeOf<R>().name);
                  }});
}

}  // namespace rf
