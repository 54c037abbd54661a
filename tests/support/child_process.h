#pragma once

#include <sys/types.h>

#include <functional>

namespace testing_support {

// A function run in a forked child process, with a two-way pipe so the test and the child can wait for
// each other: the child's `Ready` releases the test's `WaitUntilReady`, and the test's `Release`
// lets the child's `WaitForRelease` return. The child ends with the function's result as its exit
// status (or when it calls _exit itself); one still running when this goes is killed.
class ChildProcess {
 public:
  class Side {
   public:
    // Tells the test the child got where it was going.
    void Ready();
    // Waits until the test calls Release.
    void WaitForRelease();

   private:
    friend class ChildProcess;
    int toParent_ = -1;
    int fromParent_ = -1;
  };

  explicit ChildProcess(const std::function<int(Side&)>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the child ended before it was ready.
  bool WaitUntilReady();
  void Release();
  // The exit status, or -1 when a signal ended it.
  int Wait();
  // Kills the child with SIGKILL, as a crash or the system would, and reaps it.
  void Kill();

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
  bool reaped_ = false;
  int status_ = -1;
};

}  // namespace testing_support
