/*
 * Runs a tree of objects and their components frame by frame. Step takes posted actions and Starts
 * first, then input, triggers, Update, routines, tweens, LateUpdate and end-of-frame routines,
 * with destroys and scene loads last. Destroying has two stages: a request marks the subtree at
 * once, and ProcessDestroys later runs the remaining hooks and frees the memory. The behaviour,
 * start and destroy lists hold raw pointers to what objects_ owns, so they are purged before an
 * owner goes. The functions at the end forward to the current world.
 */
#include "engine/world.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <unordered_set>
#include <utility>

#include "engine/container.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/routine_state.h"
#include "engine/tween.h"

namespace engine {
namespace {

std::atomic<World*> g_current{nullptr};

// Frame times are sums of deltas; a wait of 1 s over ten 0.1 s frames ends on the tenth.
constexpr double kTimeTolerance = 1e-6;

// Hooks are the system's own code; an error in one is logged with the hook's name and the frame goes
// on with the next object, so one failing component cannot stop the others.
template <class F>
void Guarded(const char* hook, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(hook) + " failed: unknown error");
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// World: objects and lifecycle

World::World(std::shared_ptr<IClock> clock) : clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
  Clock::Set(clock_);
  // Reading the clock here makes the first Step's delta the time since construction, not since the
  // clock's own zero.
  lastFrameSeconds_ = clock_->MonotonicSeconds();
  // Objects made before any load need a scene to belong to. This one has no build index and goes
  // with the first Single load.
  Scene initial{nextSceneHandle_++, -1, "Untitled", true};
  scenes_.push_back(initial);
  activeScene_ = initial.handle;
  g_current.store(this);
}

World::~World() {
  if (!hasQuit_) DestroyAll(true);
  routines_.clear();
  World* self = this;
  // Cleared only while it still points here, so a world constructed later stays the current one.
  g_current.compare_exchange_strong(self, nullptr);
}

World* World::Current() { return g_current.load(); }

bool World::IsMainThread() {
  auto* world = g_current.load();
  return world && world->mainThread_ == std::this_thread::get_id();
}

World& World::Get() {
  auto* world = g_current.load();
  // Callers get a reference and cannot test for a missing world, so the process ends here; Current
  // is the variant that may answer null.
  if (!world) std::terminate();
  return *world;
}

GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
  auto object = std::make_shared<GameObject>(*this, std::move(name));
  GameObject* raw = object.get();
  raw->scene_ = loadingScene_ != 0 ? loadingScene_ : activeScene_;
  objects_.push_back(std::move(object));
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
    // A child made under a dying parent is still returned as a valid pointer, but it is marked at
    // once and leaves with the frame's destroys.
    if (parent->IsDestroying()) RequestDestroy(*raw);
  }
  return raw;
}

void World::BeginBatch() { ++batchDepth_; }

// Only the outermost EndBatch wakes anything. The depth is already zero when the hooks run, so a
// component attached by one of them awakes at once instead of joining the list being walked.
// Components on inactive objects are passed over here and awake later through Activate.
void World::EndBatch() {
  if (batchDepth_ == 0) return;
  if (--batchDepth_ > 0) return;
  auto batch = std::move(batched_);
  batched_.clear();
  // Components are still owned by their objects: a batch closes before any end-of-frame destroy.
  for (auto* c : batch) {
    if (c->gameObject_->activeInHierarchy()) CallAwakeAndEnable(*c);
  }
}

void World::AttachComponent(GameObject& object, Component& component) {
  // Attach order is also the order of Update and LateUpdate, since Step walks this list from the
  // front.
  behaviours_.push_back(&component);
  if (object.IsDestroying()) {
    component.destroyRequested_ = true;
    return;
  }
  if (batchDepth_ > 0) {
    batched_.push_back(&component);
    return;
  }
  if (object.activeInHierarchy()) CallAwakeAndEnable(component);
}

// Takes a component through Inject, Awake and OnEnable and queues its Start. Awake runs even when
// the component itself is disabled, as long as its object is active; OnEnable and Start need both.
void World::CallAwakeAndEnable(Component& c) {
  if (c.awoken_ || c.destroyRequested_) return;
  if (container_) {
    if (auto* injectable = dynamic_cast<IInjectable*>(&c)) {
      Guarded("Inject", [&] { injectable->Inject(*container_); });
    }
  }
  // Destroyed during its own creation: no later hook at all.
  auto destroyedWhileCreating = [&c] {
    if (!c.destroyRequested_) return false;
    c.silent_ = true;
    c.creating_ = false;
    return true;
  };
  c.creating_ = true;
  // Set before the hook, so an activity change made inside Awake cannot lead to a second Awake.
  c.awoken_ = true;
  Guarded("Awake", [&] { c.Awake(); });
  if (destroyedWhileCreating()) return;
  // Activity is read again because Awake may have switched the component or its object off.
  if (c.enabled_ && c.gameObject_->activeInHierarchy()) {
    c.enableCalled_ = true;
    Guarded("OnEnable", [&] { c.OnEnable(); });
    if (destroyedWhileCreating()) return;
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.push_back(&c);
    }
  }
  c.creating_ = false;
}

void World::Activate(Component& c) {
  if (c.destroyRequested_) return;
  if (!c.awoken_) {
    // While a batch is open, a component that has not awoken is left to EndBatch.
    if (batchDepth_ == 0) CallAwakeAndEnable(c);
    return;
  }
  // enableCalled_ pairs the hooks: OnEnable is not repeated until Deactivate has cleared the flag.
  if (!c.enabled_ || c.enableCalled_) return;
  c.enableCalled_ = true;
  Guarded("OnEnable", [&] { c.OnEnable(); });
  if (!c.started_ && !c.startQueued_ && !c.destroyRequested_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void World::Deactivate(Component& c) {
  // A component whose OnEnable never ran gets no OnDisable, and a repeated call does nothing,
  // which lets the destroy paths call this freely.
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  if (!c.silent_) Guarded("OnDisable", [&] { c.OnDisable(); });
  StopRoutinesOf(&c);
}

void World::OnHierarchyActiveChanged(GameObject& object, bool nowActive) {
  // Only the parts of the subtree whose own flags allow it change state.
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    auto* at = stack.back();
    stack.pop_back();
    if (at != &object && !at->activeSelf_) continue;
    // Iterating over a copy lets a hook attach components to this object without invalidating the
    // loop.
    auto components = at->components_;
    for (auto& c : components) {
      if (nowActive) {
        Activate(*c);
      } else {
        Deactivate(*c);
      }
    }
    // Pushed in reverse so that the stack gives the children back in sibling order, each branch
    // finished before the next.
    for (auto it = at->children_.rbegin(); it != at->children_.rend(); ++it) stack.push_back(*it);
  }
}

void World::Destroy(GameObject* object, double delaySeconds) {
  if (!object) return;
  if (delaySeconds > 0) {
    // The due moment is in scaled time: asked at 2.0 with a delay of 0.5, the object goes at the
    // end of the first frame whose time reaches 2.5, and it waits as long as the time scale is 0.
    // The weak reference lets it be destroyed earlier by other means.
    delayedDestroys_.push_back({object->weak_from_this(), time_.time + delaySeconds});
    return;
  }
  RequestDestroy(*object);
}

// Marks the whole subtree now, which hides it from the Find functions and ends its Update calls
// within the same frame. Only the top object is queued, because EndHooks walks down from it again.
// A second request for an object already marked does nothing.
void World::RequestDestroy(GameObject& object) {
  if (object.destroyRequested_) return;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    auto* at = stack.back();
    stack.pop_back();
    at->destroyRequested_ = true;
    for (auto& c : at->components_) {
      c->destroyRequested_ = true;
      // A component destroyed inside its own Awake or OnEnable is silenced: neither OnDisable nor
      // OnDestroy follows.
      if (c->creating_) c->silent_ = true;
    }
    for (auto* child : at->children_) stack.push_back(child);
  }
  destroyQueue_.push_back(&object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  component->destroyRequested_ = true;
  if (component->creating_) component->silent_ = true;
  componentDestroyQueue_.emplace_back(component->gameObject_, component);
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->parent_) {
    Log::Warning("DontDestroyOnLoad only works for root objects: " + object->name());
    return;
  }
  // Changing the root alone is enough, because scene teardown picks roots by their scene and takes
  // the children along.
  object->scene_ = kKeptSceneHandle;
}

// The search runs in creation order, so of several objects with one name the oldest active one is
// returned.
GameObject* World::Find(std::string_view name) const {
  for (auto& object : objects_) {
    if (object->name() == name && !object->IsDestroying() && object->activeInHierarchy()) return object.get();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& object : objects_) {
    if (object->CompareTag(tag) && !object->IsDestroying() && object->activeInHierarchy()) return object.get();
  }
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (auto& object : objects_) {
    if (object->CompareTag(tag) && !object->IsDestroying() && object->activeInHierarchy())
      found.push_back(object.get());
  }
  return found;
}

std::vector<GameObject*> World::AllObjects(bool includeInactive) const {
  std::vector<GameObject*> all;
  for (auto& object : objects_) {
    if (object->IsDestroying()) continue;
    if (!includeInactive && !object->activeInHierarchy()) continue;
    all.push_back(object.get());
  }
  return all;
}

std::vector<GameObject*> World::RootObjects(int sceneHandle) const {
  std::vector<GameObject*> roots;
  for (auto& object : objects_) {
    // Inactive roots are included here, unlike in the searches by name and tag.
    if (!object->parent_ && !object->IsDestroying() && object->scene_ == sceneHandle) roots.push_back(object.get());
  }
  return roots;
}

void World::ProcessDestroys() {
  // OnDestroy hooks may destroy further objects; keep going until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The raw queues become weak references for this round, since destroying one entry may free
    // another that was also queued. Taking them from the raw pointers relies on DestroyNow having
    // removed the dead from both queues.
    std::vector<std::weak_ptr<GameObject>> objects;
    for (auto* o : destroyQueue_) objects.push_back(o->weak_from_this());
    destroyQueue_.clear();
    std::vector<std::pair<std::weak_ptr<GameObject>, std::weak_ptr<Component>>> components;
    for (auto& [o, c] : componentDestroyQueue_) components.emplace_back(o->weak_from_this(), c->self_);
    componentDestroyQueue_.clear();

    for (auto& [weakObject, weakComponent] : components) {
      auto object = weakObject.lock();
      auto component = weakComponent.lock();
      if (!object || !component) continue;
      Deactivate(*component);
      if (component->awoken_ && !component->silent_) Guarded("OnDestroy", [&] { component->OnDestroy(); });
      SweepRoutines();
      Component* raw = component.get();
      // The lists of raw pointers let go first; the local shared pointer keeps the component alive
      // until this iteration ends.
      std::erase(behaviours_, raw);
      std::erase(startQueue_, raw);
      std::erase(batched_, raw);
      std::erase_if(object->components_, [raw](const auto& c) { return c.get() == raw; });
    }
    for (auto& weak : objects) {
      if (auto object = weak.lock()) DestroyNow(*object);
    }
  }
}

// Runs the closing hooks of a subtree, parents before children, and returns its objects. All
// OnDisable calls come before the first OnDestroy, so an OnDestroy finds the whole subtree already
// disabled.
std::vector<GameObject*> World::EndHooks(GameObject& root) {
  std::vector<GameObject*> subtree{&root};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (auto* child : subtree[i]->children_) subtree.push_back(child);
  }
  for (auto* object : subtree) {
    object->destroyRequested_ = true;
    for (auto& c : object->components_) {
      c->destroyRequested_ = true;
      if (c->creating_) c->silent_ = true;
      Deactivate(*c);
    }
  }
  for (auto* object : subtree) {
    auto components = object->components_;
    for (auto& c : components) {
      if (c->awoken_ && !c->silent_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
      // Makes a second pass harmless: after DestroyImmediate the object goes through here again in
      // DestroyNow, and OnDestroy must not run twice.
      c->silent_ = true;
    }
  }
  return subtree;
}

void World::DestroyImmediate(GameObject* object) {
  if (!object) return;
  auto keep = object->shared_from_this();
  EndHooks(*object);
  // Unlinked at once, so the parent no longer lists the object although its memory stays until
  // ProcessDestroys.
  if (object->parent_) std::erase(object->parent_->children_, object);
  object->parent_ = nullptr;
  // A hook further up the stack may belong to the subtree, or be walking the lists it is in: its memory
  // goes with the frame's other destroys.
  if (std::find(destroyQueue_.begin(), destroyQueue_.end(), object) == destroyQueue_.end())
    destroyQueue_.push_back(object);
}

// Frees a subtree in a fixed order: hooks, finished routines, then the raw pointers in every list,
// and objects_ last because erasing there drops the ownership. The local shared pointer keeps root
// usable until the end.
void World::DestroyNow(GameObject& root) {
  auto keep = root.shared_from_this();
  auto subtree = EndHooks(root);
  SweepRoutines();

  std::unordered_set<const Component*> dead;
  std::unordered_set<const GameObject*> deadObjects(subtree.begin(), subtree.end());
  for (auto* object : subtree) {
    for (auto& c : object->components_) dead.insert(c.get());
  }
  auto isDead = [&dead](Component* c) { return dead.count(c) != 0; };
  std::erase_if(behaviours_, isDead);
  std::erase_if(startQueue_, isDead);
  std::erase_if(batched_, isDead);
  // A hook may have queued a descendant separately; left in the queue, its pointer would dangle in
  // the next round of ProcessDestroys.
  std::erase_if(destroyQueue_, [&](GameObject* o) { return deadObjects.count(o) != 0; });
  std::erase_if(componentDestroyQueue_, [&](const auto& entry) { return deadObjects.count(entry.first) != 0; });
  if (root.parent_) std::erase(root.parent_->children_, &root);
  root.parent_ = nullptr;
  std::erase_if(objects_, [&](const std::shared_ptr<GameObject>& o) { return deadObjects.count(o.get()) != 0; });
}

void World::DestroyAll(bool includeKept) {
  // Objects kept across a scene load keep their routines running; each destroyed one stops its own.
  if (includeKept) {
    for (auto& state : routines_) state->stopped = true;
  }
  std::vector<GameObject*> roots;
  for (auto& object : objects_) {
    if (object->parent_) continue;
    if (!includeKept && object->scene_ == kKeptSceneHandle) continue;
    roots.push_back(object.get());
  }
  for (auto* root : roots) RequestDestroy(*root);
  ProcessDestroys();
  SweepRoutines();
}

// ---------------------------------------------------------------------------------------------
// World: frames

TweenManager& World::tweens() {
  if (!tweens_) tweens_ = std::make_unique<TweenManager>();
  return *tweens_;
}

TriggerVolumes& World::triggers() {
  if (!triggers_) triggers_ = std::make_unique<TriggerVolumes>();
  return *triggers_;
}

// A negative scale counts as 0, so scaled time can stand still but not run backwards.
void World::SetTimeScale(double scale) { time_.timeScale = scale < 0 ? 0 : scale; }

void World::Post(std::function<void()> action) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(action));
}

void World::RunPosted() {
  std::vector<std::function<void()>> actions;
  {
    std::lock_guard lock(postMutex_);
    // Swapped under the lock and run outside it, so an action may call Post itself without
    // deadlock; what it posts runs in the next frame.
    actions.swap(posted_);
  }
  for (auto& action : actions) Guarded("Queued action", action);
}

void World::QueueInput(std::function<void()> event) {
  // No lock is taken here, unlike in Post, so events must be queued from the thread that runs
  // Step.
  if (event) input_.push_back(std::move(event));
}

bool World::RunInput() {
  // An event queued by another one (a tap that queues a tap) waits for the next frame.
  auto events = std::move(input_);
  input_.clear();
  inInput_ = true;
  for (auto& event : events) Guarded("Input", event);
  inInput_ = false;
  return !events.empty();
}

void World::RunStarts() {
  auto queue = std::move(startQueue_);
  startQueue_.clear();
  for (auto* c : queue) {
    c->startQueued_ = false;
    // A component disabled before its Start is dropped here with startQueued_ cleared, so the next
    // Activate queues it again.
    if (c->started_ || !c->enableCalled_ || c->destroyRequested_) continue;
    c->started_ = true;
    Guarded("Start", [&] { c->Start(); });
  }
}

void World::Step() {
  double now = clock_->MonotonicSeconds();
  // A clock that went back gives a delta of 0. For example, 10.0 to 10.1 at time scale 0.5 adds
  // 0.1 to unscaled time and 0.05 to scaled time.
  double delta = std::max(0.0, now - lastFrameSeconds_);
  lastFrameSeconds_ = now;
  time_.frameCount++;
  time_.unscaledDeltaTime = delta;
  time_.deltaTime = delta * time_.timeScale;
  time_.unscaledTime += delta;
  time_.time += time_.deltaTime;

  // Keys pressed between frames become visible for this one frame; keysDown_ is cleared again near
  // its end.
  keysDown_ = std::exchange(keysPressed_, 0);
  inFrame_ = true;
  RunPosted();
  RunStarts();
  // Components that an input event created or enabled get their Start before this frame's Update.
  if (RunInput()) RunStarts();
  if (triggers_ && !triggers_->empty()) Guarded("Trigger notices", [this] { triggers_->Step(); });
  // The count is taken up front, so components attached during the loop wait for the next frame;
  // the second bound covers a list that shrank meanwhile.
  for (std::size_t i = 0, n = behaviours_.size(); i < n && i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (c->started_ && c->enableCalled_ && !c->destroyRequested_) Guarded("Update", [c] { c->Update(); });
  }
  RunRoutines(false);
  if (tweens_) tweens_->Update(time_.deltaTime, time_.frameCount);
  for (std::size_t i = 0, n = behaviours_.size(); i < n && i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (c->started_ && c->enableCalled_ && !c->destroyRequested_) Guarded("LateUpdate", [c] { c->LateUpdate(); });
  }
  inEndOfFrame_ = true;
  RunRoutines(true);
  inEndOfFrame_ = false;

  if (!delayedDestroys_.empty()) {
    auto delayed = std::move(delayedDestroys_);
    delayedDestroys_.clear();
    for (auto& entry : delayed) {
      auto object = entry.object.lock();
      if (!object) continue;
      if (entry.at <= time_.time + kTimeTolerance) {
        RequestDestroy(*object);
      } else {
        delayedDestroys_.push_back(std::move(entry));
      }
    }
  }
  // inFrame_ is still set here, so a LoadScene called from OnDestroy is queued instead of tearing
  // objects down inside this loop. ProcessSceneLoads below then takes it up.
  ProcessDestroys();
  keysDown_ = 0;
  inFrame_ = false;
  ProcessSceneLoads();
  Prefs::Store().RetryWrites();
}

// Each key is one bit of an unsigned value, so key values must stay below 32. A press made by an
// input event goes straight into this frame's keys, because the exchange at the start of Step has
// already happened.
void World::PressKey(KeyCode key) { (inInput_ ? keysDown_ : keysPressed_) |= 1u << static_cast<unsigned>(key); }

bool World::KeyDown(KeyCode key) const { return (keysDown_ & (1u << static_cast<unsigned>(key))) != 0; }

template <class F>
void World::ForEachLive(F&& f) {
  for (std::size_t i = 0, n = behaviours_.size(); i < n && i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    // Start is not required here, so a pause, focus or quit notice can reach a component that has
    // awoken but not started.
    if (c->awoken_ && c->enableCalled_ && !c->destroyRequested_) f(*c);
  }
}

void World::SendApplicationPause(bool paused) {
  ForEachLive([paused](Component& c) { Guarded("OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}

void World::SendApplicationFocus(bool focused) {
  ForEachLive([focused](Component& c) { Guarded("OnApplicationFocus", [&] { c.OnApplicationFocus(focused); }); });
}

void World::Quit() {
  if (hasQuit_) return;
  // Set first, so that a Quit called from one of the hooks returns at once and the destructor does
  // not destroy everything again.
  hasQuit_ = true;
  input_.clear();
  ForEachLive([](Component& c) { Guarded("OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
  DestroyAll(true);
  if (tweens_) tweens_->KillAll();
}

// ---------------------------------------------------------------------------------------------
// World: routines

Coroutine World::StartRoutine(Component* host, Routine routine) {
  auto handle = routine.release();
  if (!handle) return {};
  if (!host || !host->isActiveAndEnabled()) {
    Log::Warning("Routine not started: its host is inactive or destroyed");
    handle.destroy();
    return {};
  }
  auto state = std::make_unique<RoutineState>();
  state->id = nextRoutineId_++;
  state->world = this;
  state->host = host;
  state->root = handle;
  state->current = handle;
  handle.promise().state = state.get();
  RoutineState* raw = state.get();
  // Listed before the first resume, so the body can already be found by the stop functions. The
  // body runs up to its first wait before StartRoutine returns. The raw pointer survives growth of
  // the vector because each state is allocated separately.
  routines_.push_back(std::move(state));
  Resume(*raw);
  return Coroutine{raw->id};
}

void World::StopRoutine(Coroutine routine) {
  for (auto& state : routines_) {
    // Stopping only sets a flag, which lets a routine stop itself while it runs; SweepRoutines
    // removes the state afterwards.
    if (state->id == routine.id) state->stopped = true;
  }
}

void World::StopRoutinesOf(const Component* host) {
  for (auto& state : routines_) {
    if (state->host == host) state->stopped = true;
  }
}

bool World::IsRoutineRunning(Coroutine routine) const {
  for (auto& state : routines_) {
    if (state->id == routine.id) return !state->done && !state->stopped;
  }
  return false;
}

std::size_t World::RunningRoutineCount() const {
  std::size_t count = 0;
  for (auto& state : routines_) count += (!state->done && !state->stopped) ? 1 : 0;
  return count;
}

// Tells whether a wait is over. Timed waits and conditions also need a later frame, so a wait of 0
// seconds begun in frame 5 ends in frame 6 at the earliest. Without a predicate, Until never ends
// and While ends in the next frame.
bool World::Ready(const RoutineState& state, bool endOfFrame) const {
  const auto& wait = state.wait;
  bool laterFrame = time_.frameCount > wait.frame;
  switch (wait.kind) {
    case WaitKind::None: return false;
    case WaitKind::NextFrame: return !endOfFrame && laterFrame;
    case WaitKind::Seconds: return !endOfFrame && laterFrame && time_.time + kTimeTolerance >= wait.target;
    case WaitKind::SecondsRealtime:
      return !endOfFrame && laterFrame && time_.unscaledTime + kTimeTolerance >= wait.target;
    case WaitKind::Until: return !endOfFrame && laterFrame && wait.predicate && wait.predicate();
    case WaitKind::While: return !endOfFrame && laterFrame && !(wait.predicate && wait.predicate());
    case WaitKind::EndOfFrame:
      return endOfFrame && (laterFrame || (time_.frameCount == wait.frame && wait.sameFrameEndAllowed));
  }
  return false;
}

void World::Resume(RoutineState& state) {
  auto handle = state.current;
  // The old wait is cleared before the body goes on, so the body's next wait starts from defaults.
  // A state left at None is not resumed by RunRoutines.
  state.wait = RoutineWait{};
  state.running = true;
  handle.resume();
  state.running = false;
}

void World::RunRoutines(bool endOfFrame) {
  // Indexed because a resumed body may start further routines, which append to this list and are
  // visited in the same pass.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState* state = routines_[i].get();
    if (state->done || state->stopped || state->running) continue;
    if (!state->host->isActiveAndEnabled()) continue;
    bool ready = false;
    try {
      ready = Ready(*state, endOfFrame);
    } catch (const std::exception& e) {
      Log::Error(std::string("Routine wait condition failed: ") + e.what());
      // A predicate that throws ends its own routine only; the rest of the list still gets its
      // turn.
      state->stopped = true;
    }
    if (ready) Resume(*state);
  }
  SweepRoutines();
}

void World::SweepRoutines() {
  std::erase_if(routines_,
                [](const std::unique_ptr<RoutineState>& s) { return (s->done || s->stopped) && !s->running; });
}

// ---------------------------------------------------------------------------------------------
// World: scenes

void World::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
  sceneRegistry_[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

void World::LoadScene(int buildIndex, LoadSceneMode mode) {
  // Within a frame the load waits until Step has finished with its lists, because a Single load
  // frees objects that may be in use.
  if (inFrame_ || inSceneLoads_) {
    pendingLoads_.push_back({buildIndex, mode, false, nullptr});
    return;
  }
  // A load asked for while this one is made waits for the end of the next frame.
  inSceneLoads_ = true;
  DoLoadScene(buildIndex, mode);
  inSceneLoads_ = false;
}

bool World::LoadScene(std::string_view name, LoadSceneMode mode) {
  for (auto& [index, entry] : sceneRegistry_) {
    if (entry.name == name) {
      LoadScene(index, mode);
      // True means only that the name is registered; the load itself may still be queued.
      return true;
    }
  }
  Log::Error("Scene '" + std::string(name) +
             "' couldn't be loaded because it has not been added to the build settings");
  return false;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  auto operation = std::make_shared<AsyncOperation>();
  // Queued even outside a frame, so the operation completes at the end of a Step. It is also
  // marked done when the build index turns out to be unknown.
  pendingLoads_.push_back({buildIndex, mode, false, operation});
  return operation;
}

std::shared_ptr<AsyncOperation> World::UnloadSceneAsync(int buildIndex) {
  auto it =
      std::find_if(scenes_.begin(), scenes_.end(), [buildIndex](const Scene& s) { return s.buildIndex == buildIndex; });
  if (it == scenes_.end()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " cannot be unloaded: it is not loaded");
    return nullptr;
  }
  if (scenes_.size() <= 1) {
    Log::Error("Scene " + it->name + " cannot be unloaded: it is the only loaded scene");
    return nullptr;
  }
  auto operation = std::make_shared<AsyncOperation>();
  pendingLoads_.push_back({buildIndex, LoadSceneMode::Additive, true, operation});
  return operation;
}

bool World::SetActiveScene(const Scene& scene) {
  for (auto& loaded : scenes_) {
    // Compared by handle, since the same build index can be loaded several times.
    if (loaded.handle == scene.handle) {
      activeScene_ = loaded.handle;
      return true;
    }
  }
  return false;
}

void World::ProcessSceneLoads() {
  if (inSceneLoads_) return;
  inSceneLoads_ = true;
  while (!pendingLoads_.empty()) {
    // Copied and removed before it runs, because hooks and builders may add to the queue; what
    // they add is handled by this same loop.
    auto load = pendingLoads_.front();
    pendingLoads_.erase(pendingLoads_.begin());
    if (load.unload) {
      DoUnloadScene(load.buildIndex);
    } else {
      DoLoadScene(load.buildIndex, load.mode);
    }
    if (load.operation) load.operation->done_ = true;
  }
  inSceneLoads_ = false;
}

void World::DoUnloadScene(int buildIndex) {
  auto it =
      std::find_if(scenes_.begin(), scenes_.end(), [buildIndex](const Scene& s) { return s.buildIndex == buildIndex; });
  // Checked again because a load queued earlier may have removed the scene since the request.
  if (it == scenes_.end()) return;
  int handle = it->handle;
  std::vector<GameObject*> roots;
  for (auto& object : objects_) {
    // Kept objects carry the kept handle instead of this one, so they survive the unload.
    if (!object->parent_ && object->scene_ == handle) roots.push_back(object.get());
  }
  for (auto* root : roots) RequestDestroy(*root);
  ProcessDestroys();
  SweepRoutines();
  scenes_.erase(std::find_if(scenes_.begin(), scenes_.end(), [handle](const Scene& s) { return s.handle == handle; }));
  if (activeScene_ == handle) activeScene_ = scenes_.empty() ? 0 : scenes_.front().handle;
}

void World::DoLoadScene(int buildIndex, LoadSceneMode mode) {
  auto it = sceneRegistry_.find(buildIndex);
  // An unknown index returns before anything is torn down, so the loaded scenes stay as they were.
  if (it == sceneRegistry_.end()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build settings");
    return;
  }
  if (mode == LoadSceneMode::Single) {
    DestroyAll(false);
    scenes_.clear();
  }
  Scene scene{nextSceneHandle_++, buildIndex, it->second.name, true};
  scenes_.push_back(scene);
  if (mode == LoadSceneMode::Single || activeScene_ == 0) activeScene_ = scene.handle;
  int previousLoading = loadingScene_;
  loadingScene_ = scene.handle;
  // With the batch open, no Awake runs until the builder is through, so an Awake can find objects
  // created after its own.
  BeginBatch();
  try {
    it->second.builder(*this, scene);
  } catch (const std::exception& e) {
    // What was built before the error stays: it still awakes below, and the loaded event is
    // raised.
    Log::Error("Scene " + scene.name + " failed to build: " + e.what());
  }
  // Restored before the batch closes, so objects created by an Awake join the active scene, which
  // after an Additive load is usually not the one just built.
  loadingScene_ = previousLoading;
  EndBatch();
  // Listeners run after the scene's Awake and OnEnable hooks but before its Starts, which wait for
  // the next Step.
  sceneLoaded_.Invoke(scene, mode);
}

Scene World::GetActiveScene() const {
  for (auto& scene : scenes_) {
    if (scene.handle == activeScene_) return scene;
  }
  return {};
}

std::vector<Scene> World::LoadedScenes() const { return scenes_; }

// ---------------------------------------------------------------------------------------------
// Static views

namespace {
const FrameTime& CurrentTime() {
  // Without a world, time reads give default values instead of ending the process as World::Get
  // would.
  static const FrameTime none;
  auto* world = World::Current();
  return world ? world->time() : none;
}
}  // namespace

float Time::deltaTime() { return static_cast<float>(CurrentTime().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(CurrentTime().unscaledDeltaTime); }
float Time::time() { return static_cast<float>(CurrentTime().time); }
float Time::unscaledTime() { return static_cast<float>(CurrentTime().unscaledTime); }
// The double keeps precision in long sessions: past 16384 seconds neighbouring float values lie
// about 0.002 seconds apart.
double Time::timeAsDouble() { return CurrentTime().time; }
double Time::unscaledTimeAsDouble() { return CurrentTime().unscaledTime; }
float Time::timeScale() { return static_cast<float>(CurrentTime().timeScale); }
void Time::timeScale(float scale) {
  if (auto* world = World::Current()) world->SetTimeScale(scale);
}
std::uint64_t Time::frameCount() { return CurrentTime().frameCount; }

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) { World::Get().LoadScene(buildIndex, mode); }
Scene SceneManager::GetActiveScene() { return World::Get().GetActiveScene(); }
int SceneManager::sceneCountInBuildSettings() { return World::Get().sceneCountInBuildSettings(); }

GameObject* Instantiate(std::string name, GameObject* parent) {
  // This and the functions below go through World::Get, so a world must exist when they are
  // called.
  return World::Get().CreateGameObject(std::move(name), parent);
}
void Destroy(GameObject* object, double delaySeconds) { World::Get().Destroy(object, delaySeconds); }
void Destroy(Component* component) { World::Get().Destroy(component); }
void DestroyImmediate(GameObject* object) { World::Get().DestroyImmediate(object); }
void DontDestroyOnLoad(GameObject* object) { World::Get().DontDestroyOnLoad(object); }

}  // namespace engine
