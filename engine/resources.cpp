/*
 * Turns resource paths into files under one root, caches decoded assets and builds objects from
 * registered templates. A sprite load tries the cache, checks the path, reads and decodes the
 * file, and stores the result only on success, so a failed load is tried again next time. Root,
 * cache and templates share one mutex, which is not held while files are read or builders run.
 */
#include "engine/resources.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/log.h"
#include "engine/world.h"

#ifndef COURT_DEFAULT_ASSETS_DIR
#define COURT_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

// The mutex is not recursive: code that holds it must not call Root(), Cached() or another method
// that locks it.
struct ResourceState {
  std::mutex mutex;
  std::filesystem::path root;
  // The type is part of the key, so one path can hold values of several types and each void
  // pointer is cast back to the type it was stored under.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
  std::map<std::string, Resources::TemplateBuilder, std::less<>> templates;
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

// Resource paths are relative and stay inside the assets folder.
bool IsSafePath(std::string_view path) {
  // An absolute right-hand side would replace the root when joined with the path operator /, so a
  // leading slash is refused.
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    auto part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Only a whole part counts: "a/../b" is refused, while "a..b" passes.
    if (part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

// Appends the extension as text, so a dot in the name survives: "a.b" becomes "a.b.json".
std::filesystem::path FileOf(std::string_view path) { return Resources::Root() / (std::string(path) + ".json"); }

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.root = std::move(root);
  // Cache keys do not include the root, so entries from the old folder would otherwise answer for
  // the new one.
  state.cache.clear();
}

std::filesystem::path Resources::Root() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Chosen on first use and then kept, so later changes to the environment variable go unnoticed
  // until SetRoot() is given an empty path. An empty variable counts as unset.
  if (state.root.empty()) {
    const char* env = std::getenv("COURT_ASSETS_DIR");
    state.root = (env && *env) ? std::filesystem::path(env) : std::filesystem::path(COURT_DEFAULT_ASSETS_DIR);
  }
  return state.root;
}

bool Resources::Exists(std::string_view path) {
  std::error_code ec;
  return IsSafePath(path) && std::filesystem::is_regular_file(FileOf(path), ec);
}

std::vector<std::string> Resources::PathsIn(std::string_view folder) {
  std::vector<std::string> paths;
  if (!IsSafePath(folder)) return paths;
  std::error_code ec;
  // A missing folder sets ec, which skips the loop and leaves the list empty.
  for (std::filesystem::directory_iterator it(Root() / std::string(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const auto& file = it->path();
    if (file.extension() != ".json" || !it->is_regular_file(ec)) continue;
    paths.push_back(std::string(folder) + "/" + file.stem().string());
  }
  // Directory iteration has no specified order.
  std::sort(paths.begin(), paths.end());
  return paths;
}

Result<json::Json> Resources::LoadJson(std::string_view path) {
  if (!IsSafePath(path)) return Error{"invalid resource path '" + std::string(path) + "'"};
  auto file = FileOf(path);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return Error{"resource not found: " + std::string(path)};
  auto text = ReadFileText(file);
  if (!text) return Error{"resource " + std::string(path) + ": " + text.error()};
  auto parsed = json::Parse(*text);
  if (!parsed) return Error{"resource " + std::string(path) + ": " + parsed.error()};
  return parsed;
}

Result<std::shared_ptr<const Sprite>> Resources::LoadSprite(std::string_view path) {
  if (auto cached = Cached(typeid(Sprite), path)) return std::static_pointer_cast<const Sprite>(cached);
  if (!IsSafePath(path)) return Error{"invalid resource path '" + std::string(path) + "'"};
  // A .png wins over a .jpg of the same name. If the .png exists but cannot be read or decoded,
  // the load fails without trying the .jpg.
  for (const char* extension : {".png", ".jpg"}) {
    auto file = Root() / (std::string(path) + extension);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    auto bytes = ReadFileText(file);
    if (!bytes) return Error{"resource " + std::string(path) + ": " + bytes.error()};
    auto texture = DecodeImage(*bytes, std::string(path));
    if (!texture) return Error{"resource " + std::string(path) + ": " + texture.error()};
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(*texture);
    // Two threads that miss together both decode the file; the later store stays in the cache, and
    // each caller keeps its own valid sprite.
    Store(typeid(Sprite), path, sprite);
    return std::shared_ptr<const Sprite>(sprite);
  }
  return Error{"resource not found: " + std::string(path)};
}

std::shared_ptr<const void> Resources::Cached(std::type_index type, std::string_view path) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.cache.find({type, std::string(path)});
  return it == state.cache.end() ? nullptr : it->second;
}

void Resources::Store(std::type_index type, std::string_view path, std::shared_ptr<const void> value) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.cache[{type, std::string(path)}] = std::move(value);
}

void Resources::ClearCache() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.cache.clear();
}

void Resources::RegisterTemplate(std::string path, TemplateBuilder builder) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  if (builder) {
    state.templates[std::move(path)] = std::move(builder);
  } else {
    state.templates.erase(path);
  }
}

bool Resources::HasTemplate(std::string_view path) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.templates.find(path) != state.templates.end();
}

GameObject* Resources::Instantiate(std::string_view path, GameObject* parent) {
  // The builder is copied out so that it runs unlocked; one that instantiates a nested template
  // would otherwise deadlock.
  TemplateBuilder builder;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.templates.find(path);
    if (it != state.templates.end()) builder = it->second;
  }
  if (!builder) {
    Log::Error("Template not found: " + std::string(path));
    return nullptr;
  }
  auto& world = World::Get();
  world.BeginBatch();
  GameObject* root = nullptr;
  try {
    root = builder(world, parent);
  } catch (const std::exception& e) {
    Log::Error("Template " + std::string(path) + " failed to build: " + e.what());
  }
  world.EndBatch();
  return root;
}

}  // namespace engine
