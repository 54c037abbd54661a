#pragma once

#include <functional>
#include <map>
#include <typeindex>
#include <vector>

#include "engine/object.h"

namespace game {

// Marker of everything that can register on the bus. The notice interfaces derive from it virtually,
// so an object that implements several of them is one subscriber.
class IGlobalSubscriber {
 public:
  virtual ~IGlobalSubscriber() = default;
};

class IStartLevelSubscriber : public virtual IGlobalSubscriber {
 public:
  virtual void IOnLevelStart() = 0;
};

class IFinishLevelSubscriber : public virtual IGlobalSubscriber {
 public:
  virtual void IOnFinishLevel() = 0;
};

class ILevelResult : public virtual IGlobalSubscriber {
 public:
  virtual void OnWin() = 0;
  virtual void OnLose() = 0;
};

class IJudgeTalk : public virtual IGlobalSubscriber {
 public:
  virtual void OnFirstCharacterTalk() = 0;
  virtual void OnSecondCharacterTalk() = 0;
  virtual void OnVerdict() = 0;
};

class ICharacterAnimationSubscriber : public virtual IGlobalSubscriber {
 public:
  virtual void TalkAnimation(bool isFirstCharacter) = 0;
  virtual void WinAnimation(bool isFirstCharacter) = 0;
  virtual void LoseAnimation(bool isFirstCharacter) = 0;
};

class IHeavenResult : public virtual IGlobalSubscriber {
 public:
  virtual void IToHeaven() = 0;
  virtual void IToHell() = 0;
};

// The process-wide bus that calls every object registered under a notice interface. The state is
// static; creating a bus object (with its scene) empties it. Main thread only.
//
// A registered scene component that is destroyed without unregistering is skipped (and dropped) rather
// than called after its death; plain objects must unregister themselves.
class EventBusSystem : public engine::Component {
 public:
  // Registers under every interface the object implements, the marker included; no duplicate check.
  static void Subscribe(IGlobalSubscriber* subscriber);
  // Removes the first registration of the object under each of its interfaces.
  static void DeSubscribe(IGlobalSubscriber* subscriber);

  // Calls `action` with every object registered under T, in registration order.
  template <class T>
  static void CallEvent(const std::function<void(T&)>& action) {
    if (!action) return;
    auto it = Registry().find(std::type_index(typeid(T)));
    if (it == Registry().end()) return;
    auto snapshot = it->second;
    for (auto& entry : snapshot) {
      if (!entry.IsAlive()) continue;
      if (auto* typed = dynamic_cast<T*>(entry.subscriber)) action(*typed);
    }
  }

  static std::vector<std::type_index> GetSubscribersTypes(IGlobalSubscriber* subscriber);

 protected:
  void Awake() override;

 private:
  struct Entry {
    IGlobalSubscriber* subscriber = nullptr;
    engine::Ref<engine::Component> component;
    bool isComponent = false;
    bool IsAlive() const { return !isComponent || component.IsAlive(); }
  };
  static std::map<std::type_index, std::vector<Entry>>& Registry();
  static void Prune(std::vector<Entry>& list);
};

}  // namespace game
