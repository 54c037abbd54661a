/*
 * Turns a plug-in that has to be polled into a single callback. The lookup is started at once,
 * then a task posted to the world asks whether the answer is in and posts itself again until it
 * is, after which that same task reads the answer. An error at any step ends the chain and goes to
 * the same callback.
 */
#include "platform/android/advertising_identifier.h"

#include <utility>

#include "engine/device.h"
#include "engine/world.h"

namespace standin::android {
namespace {

// The answer once the plug-in reports the lookup finished: the id, then the limit flag.
engine::Result<AdvertisingIdAnswer> ReadAnswer(const PluginObjects& objects) {
  auto idObject = objects();
  if (!idObject) return engine::Error{idObject.error()};
  auto id = (*idObject)->CallString("returnIDFA");
  if (!id) return engine::Error{id.error()};
  auto limitObject = objects();
  if (!limitObject) return engine::Error{limitObject.error()};
  auto limited = (*limitObject)->CallBool("isLimitAdTrackingEnabled");
  if (!limited) return engine::Error{limited.error()};
  return AdvertisingIdAnswer{std::move(*id), *limited};
}

// Looks once per frame whether the lookup has finished, as the engine polls its platform requests.
void PollNextFrame(engine::World& world, PluginObjects objects, AdvertisingIdLookupDone done) {
  // `mutable` lets the captures be moved on into the next poll instead of copied. The world is
  // held by reference, so it has to outlive the task.
  world.Post([&world, objects = std::move(objects), done = std::move(done)]() mutable {
    auto asked = objects();
    if (!asked) {
      done(engine::Error{asked.error()});
      return;
    }
    auto returned = (*asked)->CallBool("idfaReturned");
    if (!returned) {
      done(engine::Error{returned.error()});
    } else if (!*returned) {
      PollNextFrame(world, std::move(objects), std::move(done));
    } else {
      done(ReadAnswer(objects));
    }
  });
}

}  // namespace

void LookUpAdvertisingId(engine::World& world, PluginObjects objects, AdvertisingIdLookupDone done) {
  auto starter = objects();
  auto started = starter ? (*starter)->Call("getAdId") : engine::Status(engine::Error{starter.error()});
  if (!started) {
    // Posted rather than called here, so that `done` never runs before this function has returned.
    world.Post([done = std::move(done), error = started.error()] { done(engine::Error{error}); });
    return;
  }
  PollNextFrame(world, std::move(objects), std::move(done));
}

bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback) {
  auto* world = engine::World::Current();
  // A false answer here means the callback never runs.
  if (!callback || !world || engine::Application::platform() != engine::RuntimePlatform::Android) return false;
  auto plugin = NewPluginObject(classes::AdvertisingId);
  if (!plugin) return false;
  // The lambda shares ownership of the plug-in object, which keeps it alive until polling ends.
  LookUpAdvertisingId(
      *world, [plugin = *plugin]() -> engine::Result<std::shared_ptr<AndroidObject>> { return plugin; },
      [callback = std::move(callback)](engine::Result<AdvertisingIdAnswer> answer) {
        if (answer) {
          // The flag is inverted: a limit of true is reported as tracking enabled false.
          callback(answer->id, !answer->limitAdTracking, "");
        } else {
          callback("", false, answer.error());
        }
      });
  return true;
}

}  // namespace standin::android
