/*
 * Turns the world's particle systems and animators into lines of text by comparing them with what
 * was seen at the call before. Each known effect is kept with its play count and each known
 * animator with the number of its triggers already read, so a call returns just the difference.
 * The two lists are the only state, and Since both reads and updates them, so a second call
 * straight after finds nothing new.
 */
#include "app/scene_happenings.h"

#include <algorithm>
#include <cctype>

#include "engine/animator.h"
#include "engine/particle_system.h"
#include "engine/world.h"

namespace app {

std::string SceneHappenings::Readable(std::string_view name) {
  constexpr std::string_view kCopy = "(Clone)";
  // A loop, because a copy of a copy carries the suffix twice: "Baker(Clone)(Clone)" becomes
  // "Baker".
  while (name.size() >= kCopy.size() && name.substr(name.size() - kCopy.size()) == kCopy) {
    name.remove_suffix(kCopy.size());
  }
  std::string readable;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c == '_') c = ' ';
    // The letter before is looked up in the source name, so "WinConfetti" and "Win_Confetti" both
    // give "Win Confetti" with one space, and a run of capitals as in "WinUI" stays together as
    // "Win UI".
    if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))) readable += ' ';
    readable += static_cast<char>(c);
  }
  return readable;
}

namespace {

// Who an animator moves: its object, named with the figure it is part of (a face on a body).
std::string Owner(const engine::Animator& animator) {
  auto name = SceneHappenings::Readable(animator.gameObject().name());
  auto* parent = animator.gameObject().transform().parent();
  if (parent && parent->gameObject().GetComponent<engine::Animator>()) {
    name = SceneHappenings::Readable(parent->gameObject().name()) + " " + name;
  }
  return name;
}

}  // namespace

std::vector<std::string> SceneHappenings::Since(engine::World& world) {
  std::vector<std::string> started;
  // Entries of destroyed objects go first, so that the lists don't grow with each scene.
  std::erase_if(effects_, [](const Effect& e) { return !e.system.IsAlive(); });
  std::erase_if(reactions_, [](const Reactions& r) { return !r.animator.IsAlive(); });
  for (auto* system : world.FindObjectsOfType<engine::ParticleSystem>()) {
    auto known =
        std::find_if(effects_.begin(), effects_.end(), [&](const Effect& e) { return e.system.Get() == system; });
    if (known == effects_.end()) {
      // A new effect counts when it is playing: it was made to be seen.
      effects_.push_back({system, system->timesPlayed()});
      if (system->isPlaying()) started.push_back(Readable(system->gameObject().name()));
    } else if (system->timesPlayed() > known->timesPlayed) {
      known->timesPlayed = system->timesPlayed();
      if (system->isPlaying()) started.push_back(Readable(system->gameObject().name()));
    }
  }
  for (auto* animator : world.FindObjectsOfType<engine::Animator>()) {
    auto known = std::find_if(reactions_.begin(), reactions_.end(),
                              [&](const Reactions& r) { return r.animator.Get() == animator; });
    if (known == reactions_.end()) {
      // Starts at 0 told, so triggers fired before the animator was first seen are still reported.
      reactions_.push_back({animator, 0, {}});
      known = reactions_.end() - 1;
    }
    const auto& fired = animator->firedTriggers();
    for (; known->told < fired.size(); ++known->told) {
      const auto& trigger = fired[known->told];
      // The last trigger outlives the call: Talk, Talk, Win, Talk gives Talk, Win, Talk, even when
      // the two first ones fall in different calls.
      if (trigger == known->last) continue;
      known->last = trigger;
      started.push_back(Owner(*animator) + ": " + Readable(trigger));
    }
  }
  return started;
}

}  // namespace app
