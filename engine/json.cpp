#include "engine/json.h"

namespace engine::json {

Result<Json> Parse(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return Error{std::string("malformed JSON: ") + e.what()};
  }
}

}  // namespace engine::json
