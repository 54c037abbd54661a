#include "engine/json.h"

namespace engine::json {

Result<Json> Parse(std::string_view text) {
  if (text.size() > kMaxDocumentBytes) {
    return Error{"a document of " + invariant::ToString(text.size()) + " bytes is larger than the " +
                 invariant::ToString(kMaxDocumentBytes) + " bytes a document may have"};
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // The reason without the text read last, which may be any part of the document.
    std::string reason = e.what();
    if (auto at = reason.find("; last read: "); at != std::string::npos) reason.erase(at);
    return Error{"malformed JSON: " + reason};
  }
}

}  // namespace engine::json
