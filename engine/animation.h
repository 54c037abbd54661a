#pragma once

#include <string>

#include "engine/object.h"

namespace engine {

// The legacy animation component: plays its one clip when asked. Nothing is animated; it keeps whether
// it plays and how often it was started.
class Animation : public Component {
 public:
  // Designer setting: the clip's name; none means there is nothing to play.
  std::string clip;

  // Starts the clip; false when there is none.
  bool Play();
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  int timesPlayed() const { return timesPlayed_; }

 private:
  bool playing_ = false;
  int timesPlayed_ = 0;
};

}  // namespace engine
