#pragma once

namespace starlume::core {

// One of the SDK's controllers, which the SDK controller makes, starts and ends.
class IController {
 public:
  virtual ~IController() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init() = 0;
  virtual void Dispose() = 0;
};

// The kinds of controllers, without members of their own.
class IOrbexController : public virtual IController {};
class ICallsController : public virtual IController {};
class IRemoteController : public virtual IController {};
class IViewController : public virtual IController {};

}  // namespace starlume::core
