#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The id of a name (an animator parameter, a material property): the same name gives the same id in
// every run. Main thread.
int NameToId(std::string_view name);
// The name an id was made from in this process, when it was.
std::optional<std::string> NameOfId(int id);

}  // namespace engine
