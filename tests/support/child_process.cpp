/*
 * Forks a child to run a function and joins it to the parent by two one-way pipes, where a single
 * byte is the whole signal. Each process closes the ends it doesn't use, so a blocked read ends
 * once the other process is gone. The exit status is collected once and kept for later calls.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testing_support {
namespace {

bool WriteByte(int fd) {
  char byte = 1;
  while (true) {
    auto n = write(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Blocks until a byte arrives; false when the other end closed first.
bool ReadByte(int fd) {
  char byte = 0;
  while (true) {
    auto n = read(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

void ChildProcess::Side::Ready() { WriteByte(toParent_); }

void ChildProcess::Side::WaitForRelease() { ReadByte(fromParent_); }

ChildProcess::ChildProcess(const std::function<int(Side&)>& body) {
  int up[2];
  int down[2];
  if (pipe(up) != 0 || pipe(down) != 0) throw std::runtime_error("cannot make a pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    close(up[0]);
    close(down[1]);
    Side side;
    side.toParent_ = up[1];
    side.fromParent_ = down[0];
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(body(side));
  }
  // While the parent held this write end, WaitUntilReady would block after the child's death
  // instead of returning false.
  close(up[1]);
  close(down[0]);
  fromChild_ = up[0];
  toChild_ = down[1];
}

ChildProcess::~ChildProcess() {
  if (!reaped_) Kill();
  close(fromChild_);
  close(toChild_);
}

bool ChildProcess::WaitUntilReady() { return ReadByte(fromChild_); }

void ChildProcess::Release() { WriteByte(toChild_); }

int ChildProcess::Wait() {
  if (!reaped_) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A child can be reaped only once; from here Kill sends nothing to a pid the system may have
    // reused.
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return status_;
}

void ChildProcess::Kill() {
  if (reaped_) return;
  kill(pid_, SIGKILL);
  Wait();
}

}  // namespace testing_support
