#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/result.h"
#include "engine/texture.h"

namespace engine {

class World;
class GameObject;

// Designer data by resource path: "PlixGameEconomics/ItemData" is the file
// <assets>/PlixGameEconomics/ItemData.json. Object templates are builder functions registered under
// a resource path; instantiating one builds its objects in a batch, so every component has its
// designer values before Awake.
class Resources {
 public:
  using TemplateBuilder = std::function<GameObject*(World&, GameObject* parent)>;

  // The assets folder: set explicitly, else $COURT_ASSETS_DIR, else the source tree's assets/.
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path Root();

  static bool Exists(std::string_view path);
  // The resource paths of the assets directly inside `folder`, in name order ("PlixGameEconomics/ItemData"
  // gives "PlixGameEconomics/ItemData/Common0", ...); none for a folder that does not exist.
  static std::vector<std::string> PathsIn(std::string_view folder);
  static Result<json::Json> LoadJson(std::string_view path);

  // A settings asset read into T (a JSON record); loaded once and shared.
  template <class T>
  static Result<std::shared_ptr<const T>> Load(std::string_view path) {
    if (auto cached = Cached(typeid(T), path)) return std::static_pointer_cast<const T>(cached);
    auto json = LoadJson(path);
    if (!json) return Error{json.error()};
    auto value = std::make_shared<T>();
    auto status = json::FromJson(*json, *value);
    if (!status) return Error{"asset " + std::string(path) + ": " + status.error()};
    Store(typeid(T), path, value);
    return std::shared_ptr<const T>(value);
  }

  // A picture by resource path: the file <assets>/<path>.png (or .jpg) decoded; loaded once and shared.
  static Result<std::shared_ptr<const Sprite>> LoadSprite(std::string_view path);

  // An empty builder takes the template away.
  static void RegisterTemplate(std::string path, TemplateBuilder builder);
  static bool HasTemplate(std::string_view path);
  // Builds the template; null (and an error line) when no template has this path.
  static GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);

  // Drops loaded assets (tests that edit asset files).
  static void ClearCache();

 private:
  static std::shared_ptr<const void> Cached(std::type_index type, std::string_view path);
  static void Store(std::type_index type, std::string_view path, std::shared_ptr<const void> value);
};

}  // namespace engine
