#pragma once

#include <map>
#include <string>

#include "engine/prefs.h"

namespace plix::ml {

// The player-model records in their stored form, key to text: each container's list under its key and
// each detail under its "ml-detail-" key, as `court prefs` shows them.
std::map<std::string, std::string> StoredRecordTexts(const engine::IPrefsStore& store);

}  // namespace plix::ml
