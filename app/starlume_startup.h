#pragma once

namespace app {

// The web3 SDK's load-time entry points: its configuration and its controller's object before the first
// scene, the platform login after it.
void StartStarlumeBeforeFirstScene();
void StartStarlumeAfterFirstScene();

}  // namespace app
