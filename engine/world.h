#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/event.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Container;
class TweenManager;
class TriggerVolumes;

enum class LoadSceneMode { Single, Additive };

struct Scene {
  int handle = 0;
  int buildIndex = -1;
  std::string name;
  bool isLoaded = false;
  bool IsValid() const { return handle != 0; }
};

using SceneBuilder = std::function<void(World&, const Scene&)>;

// A scene load or unload that takes effect at the end of a frame; `isDone` turns true once it has.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }

 private:
  friend class World;
  bool done_ = false;
};

struct FrameTime {
  double time = 0;
  double unscaledTime = 0;
  double deltaTime = 0;
  double unscaledDeltaTime = 0;
  double timeScale = 1;
  std::uint64_t frameCount = 0;
  int targetFrameRate = -1;
};

// The running engine: every object, the scenes, frame time, routines and the main-thread queue.
// One world is current per process (the newest one constructed); the static facades (Time,
// SceneManager, Application) read it. The thread that constructs it is the main thread.
class World {
 public:
  explicit World(std::shared_ptr<IClock> clock = nullptr);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  static World* Current();
  static World& Get();
  // Whether the calling thread is the main thread of the current world; false when there is none.
  static bool IsMainThread();
  // Whether the calling thread is the main thread, the one that constructed the world.
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // --- objects ---
  GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
  void Destroy(GameObject* object, double delaySeconds = 0);
  void Destroy(Component* component);
  // Destroys at once: the object and its subtree leave the tree and get their OnDisable and OnDestroy
  // hooks now, and no hook after; their memory is released with the frame's destroys (handles read
  // them as alive until then).
  void DestroyImmediate(GameObject* object);
  void DontDestroyOnLoad(GameObject* object);
  // The first active object with this name, or null.
  GameObject* Find(std::string_view name) const;
  // The first active object with this tag, or null; every active one.
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  std::vector<GameObject*> AllObjects(bool includeInactive = true) const;
  // The root objects of the scene with this handle, inactive ones included, in creation order;
  // `KeptSceneHandle()` names the objects kept across scene loads.
  std::vector<GameObject*> RootObjects(int sceneHandle) const;
  static constexpr int KeptSceneHandle() { return kKeptSceneHandle; }

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& object : objects_) {
      if (object->IsDestroying() || (!includeInactive && !object->activeInHierarchy())) continue;
      if (auto* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> found;
    for (auto& object : objects_) {
      if (object->IsDestroying() || (!includeInactive && !object->activeInHierarchy())) continue;
      for (auto* c : object->GetComponents<T>()) found.push_back(c);
    }
    return found;
  }

  // While a batch is open (a template or a scene being built), new components wait for Awake and
  // OnEnable until the batch closes, so a builder can set their designer values first.
  void BeginBatch();
  void EndBatch();

  // --- container ---
  void SetContainer(std::shared_ptr<Container> container) { container_ = std::move(container); }
  Container* container() const { return container_.get(); }

  // --- frames ---
  // Runs one frame: time from the clock, queued actions, Start, the input phase (and Start for what it
  // enabled), Update, routines, LateUpdate, end-of-frame routines, destroys, scene loads.
  void Step();
  const FrameTime& time() const { return time_; }
  void SetTimeScale(double scale);
  void SetTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
  IClock& clock() const { return *clock_; }
  // The world's tweens (engine/tween.h), advanced each frame after the routines, before LateUpdate.
  TweenManager& tweens();
  // The world's colliders and their overlaps (engine/physics.h), stepped each frame before the Update hooks.
  TriggerVolumes& triggers();

  // Queues an action for the start of the next frame; safe from any thread.
  void Post(std::function<void()> action);

  // --- input ---
  // Queues an input event (a tap, a typed choice, a scripted step) for the input phase of the next frame:
  // after the queued actions and the Start hooks, before the trigger notices and the Update hooks, in the
  // order they were queued. What an input enables starts in that frame, before the Update hooks. What its
  // handlers ask for keeps its deferred form: scene loads and unloads and destroys take effect at the end
  // of that frame, so no handler runs on an object a load freed. Main thread.
  void QueueInput(std::function<void()> event);
  bool HasQueuedInput() const { return !input_.empty(); }
  // The key reads as pressed down during the next frame (`Input::GetKeyDown`), or, pressed in the input
  // phase, during the frame that is running. Main thread.
  void PressKey(KeyCode key);
  // Whether the key was pressed for the frame that is running.
  bool KeyDown(KeyCode key) const;
  // Where the pointer is, in screen pixels from the bottom-left corner.
  void MovePointer(Vector2 screenPosition) { pointer_ = screenPosition; }
  Vector2 pointerPosition() const { return pointer_; }

  // --- application notices ---
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  // Sends OnApplicationQuit to every object, then destroys them all.
  void Quit();
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- scenes ---
  void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
  // Loads after the current frame (at once when called outside a frame and outside another load).
  void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at the end of the current frame (or of the next one, when called outside a frame).
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the objects of the first loaded scene with this build index and drops the scene, at the end of
  // the frame as a load is made. Null, with an error line, when no such scene is loaded or it is the only
  // loaded scene.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
  // Makes a loaded scene the active one (where new objects go); false when it is not loaded.
  bool SetActiveScene(const Scene& scene);
  Scene GetActiveScene() const;
  std::vector<Scene> LoadedScenes() const;
  int sceneCountInBuildSettings() const { return static_cast<int>(sceneRegistry_.size()); }
  Event<Scene, LoadSceneMode>& sceneLoaded() { return sceneLoaded_; }

  // --- routines (used by Component) ---
  Coroutine StartRoutine(Component* host, Routine routine);
  void StopRoutine(Coroutine routine);
  void StopRoutinesOf(const Component* host);
  bool IsRoutineRunning(Coroutine routine) const;
  std::size_t RunningRoutineCount() const;

 private:
  std::thread::id mainThread_ = std::this_thread::get_id();
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend struct RoutineState;
  friend void detail::SuspendOn(Routine::Handle, RoutineWait);

  struct PendingLoad {
    int buildIndex;
    LoadSceneMode mode;
    bool unload = false;
    std::shared_ptr<AsyncOperation> operation;
  };
  struct DelayedDestroy {
    std::weak_ptr<GameObject> object;
    double at;
  };
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };

  void AttachComponent(GameObject& object, Component& component);
  void Activate(Component& component);
  void Deactivate(Component& component);
  void OnHierarchyActiveChanged(GameObject& object, bool nowActive);
  void CallAwakeAndEnable(Component& component);
  void RequestDestroy(GameObject& object);
  void ProcessDestroys();
  void DestroyNow(GameObject& object);
  // Marks the subtree destroyed and runs its last hooks (OnDisable, OnDestroy) once; the subtree.
  std::vector<GameObject*> EndHooks(GameObject& root);
  void ProcessSceneLoads();
  void DoLoadScene(int buildIndex, LoadSceneMode mode);
  void DoUnloadScene(int buildIndex);
  void RunPosted();
  void RunStarts();
  // Whether there was any.
  bool RunInput();
  void RunRoutines(bool endOfFrame);
  void SweepRoutines();
  bool Ready(const RoutineState& state, bool endOfFrame) const;
  void Resume(RoutineState& state);
  template <class F>
  void ForEachLive(F&& f);
  void DestroyAll(bool includeKept);

  std::shared_ptr<IClock> clock_;
  std::shared_ptr<Container> container_;
  FrameTime time_;
  double lastFrameSeconds_ = 0;
  bool inFrame_ = false;
  bool inEndOfFrame_ = false;
  bool inInput_ = false;
  // Loads asked for while the frame's loads are being made (by a builder, a hook or a loaded notice) wait
  // their turn behind them.
  bool inSceneLoads_ = false;
  bool quitRequested_ = false;
  bool hasQuit_ = false;
  int batchDepth_ = 0;
  std::vector<Component*> batched_;

  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Component*> behaviours_;
  std::vector<Component*> startQueue_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<std::pair<GameObject*, Component*>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::vector<std::function<void()>> input_;
  std::uint32_t keysPressed_ = 0;
  std::uint32_t keysDown_ = 0;
  Vector2 pointer_;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;

  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::uint64_t nextRoutineId_ = 1;

  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<TriggerVolumes> triggers_;

  std::map<int, SceneEntry> sceneRegistry_;
  std::vector<Scene> scenes_;
  int activeScene_ = 0;
  int nextSceneHandle_ = 1;
  int loadingScene_ = 0;
  std::vector<PendingLoad> pendingLoads_;
  Event<Scene, LoadSceneMode> sceneLoaded_;

  static constexpr int kKeptSceneHandle = -1;
};

// Static views of the current world, for code that has no world at hand: its frame time, its scenes,
// and making and destroying objects in it.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float unscaledTime();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static float timeScale();
  static void timeScale(float scale);
  static std::uint64_t frameCount();
};

class SceneManager {
 public:
  static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene GetActiveScene();
  static int sceneCountInBuildSettings();
};

GameObject* Instantiate(std::string name, GameObject* parent = nullptr);
void Destroy(GameObject* object, double delaySeconds = 0);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
