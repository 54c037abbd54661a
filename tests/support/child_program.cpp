/*
 * Spawns a program with its output on a pipe or discarded, then reads that output through a stdio
 * stream. A positive pid_ marks a child still to be reaped, and both Stop and the destructor rely
 * on it.
 */
#include "tests/support/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

ChildProgram::ChildProgram(const std::vector<std::string>& argv, bool quiet) {
  int fds[2];
  if (argv.empty() || pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (auto& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // The first argument is used as a path, with no PATH search. A failed spawn may leave pid_
  // unspecified, so it is set back to -1.
  if (posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, Line meets the end of the output once the child's side
  // closes.
  close(fds[1]);
  out_ = fdopen(fds[0], "r");
}

ChildProgram::~ChildProgram() {
  if (pid_ > 0) Stop(SIGKILL);
  if (out_) fclose(out_);
}

std::string ChildProgram::Line() {
  std::string line;
  int c;
  while (out_ && (c = fgetc(out_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  return line;
}

int ChildProgram::Stop(int signal) {
  // Also keeps kill from getting -1, which would signal every process it may reach.
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
