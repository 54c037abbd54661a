#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

// A program run as a child process, killed when the object goes. Its standard output is on a pipe the
// test reads line by line (its standard error is the test's), or with `quiet` both go nowhere.
class ChildProgram {
 public:
  explicit ChildProgram(const std::vector<std::string>& argv, bool quiet = false);
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // The next line of output, or "" at its end.
  std::string Line();
  // Sends the signal and waits for the child; its exit code, or -1 when a signal ended it.
  int Stop(int signal);

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

}  // namespace testing_support
