#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/object.h"

namespace engine {

// Drives an object's designer-made animations through named parameters. Nothing is drawn: the
// parameters are state that front ends and tests read. A parameter never set reads as false.
class Animator : public Component {
 public:
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

 private:
  std::map<std::string, bool, std::less<>> bools_;
};

}  // namespace engine
