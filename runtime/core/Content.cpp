/*
 * Turns asset paths into files under a list of root folders, and those files into shared, cached
 * assets. ResolveQuiet checks a path and takes the first root that holds the file; the loader
 * registered for the asset's type reads it, and LoadOrThrow caches the result. A loader may call
 * LoadOrThrow again for assets its file refers to, so loading_ holds the chain of loads in
 * progress and stops loops and long chains. Faults travel as ContentError until LoadLogged turns
 * them into a log line and null. One loader table serves all Content objects, and a type must be
 * in it before it can load.
 */
#include "runtime/core/Content.h"

#include <algorithm>
#include <cassert>
#include <set>

#include "runtime/core/ContentLoader.h"
#include "runtime/core/Engine.h"
#include "runtime/core/FileBytes.h"
#include "runtime/core/JsonText.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

// True when `p` is `root` or lies below it; both canonical.
bool IsInside(const fs::path& p, const fs::path& root) {
  // Compares whole path components, not characters: with root /a/b, the path /a/b/c passes, while
  // /a/bc fails because "bc" differs from "b". The root itself passes too.
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

// Rejects what could escape the roots before touching the file system.
bool CheckRelative(std::string_view path, std::string* refusal) {
  auto refuse = [&](const char* why) {
    if (refusal) *refusal = why;
    return false;
  };
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
    return refuse("it holds a forbidden character");
  if (!path.empty() && path.front() == '/') return refuse("it is absolute");
  if (fs::path(std::string(path)).has_root_name()) return refuse("it is absolute");
  // Only a whole segment equal to ".." is refused: "Item/../x" fails at its second segment, while
  // "a..b" passes. After a trailing slash, start equals path.size(), where substr is still valid
  // and gives an empty segment.
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return refuse("it climbs out of the content folder");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace

Template::Template(std::string assetName, std::unique_ptr<Object> prototype)
    : assetName_(std::move(assetName)), prototype_(std::move(prototype)) {}
// Defined here because the header only forward-declares Object, and unique_ptr needs the complete
// type to delete the prototype.
Template::~Template() = default;

Content::Content(std::string root, std::vector<std::string> mods) {
  std::error_code ec;
  // Walks the mods backwards so that the last one is searched first: mods {a, b} give roots_ {b,
  // a, content}.
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) {
    fs::path p = fs::canonical(*it, ec);
    if (ec)
      Log("Mod folder not found: " + *it);
    else
      roots_.push_back(p);
  }
  // The content root is added even when it can't be found, so roots_ is never empty and
  // ContentFolder() can take its back().
  fs::path c = fs::canonical(root, ec);
  if (ec) {
    Log("Content folder not found: " + root);
    c = fs::absolute(root, ec);
  }
  roots_.push_back(c);
}

Content::~Content() = default;

Content& Content::Current() { return Engine::Current().content(); }

std::unordered_map<std::type_index, Content::Loader>& Content::Loaders() {
  // A function-local static is built on the first call, so loaders can be registered during static
  // initialization in whatever order that runs.
  static std::unordered_map<std::type_index, Loader> loaders = [] {
    std::unordered_map<std::type_index, Loader> m;
    m.emplace(std::type_index(typeid(Template)),
              Loader{{".json"},
                     [](Content& c, const fs::path& f, const std::string& p) -> std::shared_ptr<const void> {
                       return ContentLoader::LoadTemplate(c, f, p);
                     },
                     [](Content& c, const fs::path& f) {
                       // A file that can't be read or parsed counts as no template, so a folder
                       // listing passes over it without a log line.
                       try {
                         return c.ReadJson(f, f.filename().string()).contains("object");
                       } catch (const ContentError&) {
                         return false;
                       }
                     }});
    return m;
  }();
  return loaders;
}

// Registering a type again replaces its loader; assets already cached stay as they are.
void Content::RegisterLoader(std::type_index type, Loader loader) { Loaders()[type] = std::move(loader); }

// On failure, text in `refusal` means the path was rejected, and empty text means no root has the
// file. LoadOrThrow relies on this to decide whether to try the next extension. `refusal` may be
// null.
std::optional<fs::path> Content::ResolveQuiet(std::string_view assetPath, std::string_view extension,
                                              std::string* refusal) const {
  if (assetPath.empty()) {
    if (refusal) *refusal = "it is empty";
    return std::nullopt;
  }
  if (!CheckRelative(assetPath, refusal)) return std::nullopt;
  std::string rel(assetPath);
  rel += extension;
  for (const fs::path& root : roots_) {
    std::error_code ec;
    const fs::path candidate = root / rel;
    if (!fs::exists(candidate, ec)) continue;
    // Links are followed before the containment test, since a path without ".." can still lead
    // elsewhere through a link. Such a link ends the search at once, whereas a missing file or a
    // folder of that name moves on to the next root.
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) continue;
    if (!IsInside(real, root)) {
      if (refusal) *refusal = "it leads out of the content folder through a link";
      return std::nullopt;
    }
    if (!fs::is_regular_file(real, ec)) continue;
    return real;
  }
  if (refusal) refusal->clear();
  return std::nullopt;
}

std::optional<fs::path> Content::Resolve(std::string_view assetPath, std::string_view extension,
                                         bool logMissing) const {
  std::string refusal;
  auto r = ResolveQuiet(assetPath, extension, &refusal);
  // A refused path is logged even with logMissing off; the flag silences only plain absence.
  if (!r && !refusal.empty())
    Log("Resource path \"" + std::string(assetPath) + "\" refused: " + refusal);
  else if (!r && logMissing)
    Log("Resource not found: " + std::string(assetPath));
  return r;
}

std::vector<std::string> Content::List(std::string_view folder, std::string_view extension) const {
  std::set<std::string> names;
  std::string refusal;
  if (!folder.empty() && !CheckRelative(folder, &refusal)) {
    Log("Resource folder \"" + std::string(folder) + "\" refused: " + refusal);
    return {};
  }
  // Trailing slashes go, so "Item/" gives "Item/0_Brenno" and not "Item//0_Brenno".
  std::string prefix(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  for (const fs::path& root : roots_) {
    std::error_code ec;
    const fs::path dir = fs::canonical(root / prefix, ec);
    if (ec || !IsInside(dir, root) || !fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().extension() != extension) continue;
      const fs::path real = fs::canonical(entry.path(), ec);
      if (ec || !IsInside(real, root) || !fs::is_regular_file(real, ec)) continue;
      // The name holds no trace of its root, so a file found in several roots is kept once, and
      // the name can be passed back to ResolveQuiet.
      names.insert((prefix.empty() ? "" : prefix + "/") + entry.path().stem().string());
    }
  }
  return {names.begin(), names.end()};
}

Json Content::ReadJson(const fs::path& file, const std::string& shownName) const {
  std::string text, why;
  if (!ReadFileBytes(file.string(), kMaxJsonFileBytes, text, why)) throw ContentError(shownName, "", why);
  JsonFault fault;
  std::optional<Json> j = ParseJson(text, fault);
  if (!j)
    throw ContentError(shownName, "", "bad JSON at line " + std::to_string(fault.line) + ", column " +
                                          std::to_string(fault.column) + ": " + fault.reason);
  return std::move(*j);
}

std::shared_ptr<const void> Content::LoadOrThrow(std::type_index type, std::string_view path) {
  // The type is part of the key, so one path loaded as two kinds gives two entries. Failed loads
  // are not stored and are tried again on the next request.
  const std::string key = std::string(type.name()) + "|" + std::string(path);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto loader = Loaders().find(type);
  if (loader == Loaders().end()) throw ContentError(std::string(path), "", "no loader for this kind of asset");
  std::string refusal;
  std::optional<fs::path> file;
  // A refusal stops the loop as well, so that its reason is reported and not cleared by the next
  // lookup.
  for (const auto& ext : loader->second.extensions) {
    file = ResolveQuiet(path, ext, &refusal);
    if (file || !refusal.empty()) break;
  }
  if (!file) {
    if (!refusal.empty()) throw ContentError(std::string(path), "", "resource path refused: " + refusal);
    throw ContentError(std::string(path), "", "resource not found");
  }
  // Each asset that refers to another loads it from within its own load: bound the chain.
  if (loading_.size() >= kMaxNesting)
    throw ContentError(std::string(path), "", "assets refer to each other more than " + std::to_string(kMaxNesting) +
                                                  " deep");
  // The insert fails when this key is already being loaded further up the chain, as when A loads B
  // and B loads A.
  if (!loading_.insert(key).second) throw ContentError(std::string(path), "", "refers to itself in a loop");
  // Takes the key out on every exit, exceptions included; a key left behind would make the next
  // load of this asset look like a loop.
  struct Unmark {
    std::unordered_set<std::string>& set;
    const std::string& key;
    ~Unmark() { set.erase(key); }
  } unmark{loading_, key};
  std::shared_ptr<const void> asset;
  try {
    asset = loader->second.load(*this, *file, std::string(path));
  } catch (const ContentError& fault) {
    if (!loader->second.keepShippedOnFault) throw;
    // A second Content without mods finds only the shipped file. The load below still gets *this,
    // so assets that file refers to are resolved with the mods in place.
    const Content shipped(ContentFolder().string(), {});
    std::optional<fs::path> own;
    for (const auto& ext : loader->second.extensions)
      if ((own = shipped.Resolve(path, ext, false))) break;
    // If the shipped file is the one that failed, there is nothing to fall back on and the first
    // fault goes to the caller.
    if (!own || *own == *file) throw;
    asset = loader->second.load(*this, *own, std::string(path));
    Log(fault.what());
  }
  if (!asset) throw ContentError(std::string(path), "", "could not be loaded");
  cache_[key] = asset;
  return asset;
}

std::shared_ptr<const void> Content::LoadLogged(std::type_index type, std::string_view path) {
  try {
    return LoadOrThrow(type, path);
  } catch (const ContentError& e) {
    Log(e.what());
    return nullptr;
  }
}

std::vector<std::shared_ptr<const void>> Content::LoadAllOf(std::type_index type, std::string_view folder) {
  std::vector<std::shared_ptr<const void>> out;
  auto loader = Loaders().find(type);
  if (loader == Loaders().end()) return out;
  for (const auto& ext : loader->second.extensions) {
    for (const std::string& name : List(folder, ext)) {
      // Checked before loading, so files of another kind don't each log a fault. Where a mod
      // replaces a file, the mod's copy is the one examined.
      if (loader->second.isKind) {
        auto file = ResolveQuiet(name, ext, nullptr);
        if (!file || !loader->second.isKind(*this, *file)) continue;
      }
      if (auto a = LoadLogged(type, name)) out.push_back(std::move(a));
    }
  }
  return out;
}

namespace detail {

// Records may refer to assets but not to scene objects.
class RecordContext : public LoadContext {
 public:
  RecordContext(Content& c, std::string file) : LoadContext(std::move(file)), content_(c) {}
  Object* FindObject(std::string_view) override { Fail("a record cannot refer to a scene object"); }
  // Uses the same Content, so assets named by a record share its cache and count towards its loop
  // and nesting checks.
  std::shared_ptr<const void> LoadAsset(std::type_index type, std::string_view path) override {
    return content_.LoadOrThrow(type, path);
  }

 private:
  Content& content_;
};

void FillRecord(Content& content, const fs::path& file, const std::string& assetPath, const TypeInfo& type,
                void* self, Record& record) {
  const std::string shown = assetPath + file.extension().string();
  const Json j = content.ReadJson(file, shown);
  RecordContext ctx(content, shown);
  if (!j.is_object() || !j.contains("record")) ctx.Fail("a record file needs a \"record\" kind");
  if (j["record"] != type.name) {
    ctx.Push("record");
    ctx.Fail("expected a " + type.name + " record");
  }
  // "Item/0_Brenno" has its last slash at index 4, so the name becomes "0_Brenno"; a path without
  // a slash is used whole.
  const size_t slash = assetPath.rfind('/');
  record.assetName = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
  type.ReadFields(self, j, ctx, {"record"});
}

// A wrong or absent kind is a plain false here, where FillRecord would fail; only an unreadable
// file is logged.
bool IsRecordOfType(Content& content, const fs::path& file, const std::string& typeName) {
  try {
    const Json j = content.ReadJson(file, file.filename().string());
    return j.is_object() && j.contains("record") && j["record"] == typeName;
  } catch (const ContentError& e) {
    Log(e.what());
    return false;
  }
}

}  // namespace detail
}  // namespace rf
