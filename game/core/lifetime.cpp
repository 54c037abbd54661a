/*
 * Hands an object's survival or timed destruction to the engine.
 */
#include "game/core/lifetime.h"

namespace game {

void DontDestroy::Awake() { engine::DontDestroyOnLoad(&gameObject()); }

void AutoDestroy::OnEnable() { engine::Destroy(&gameObject(), sec); }

}  // namespace game
