// Starting another program from the door: one way for every child, so that
// none runs one of the door's signal handlers, and none keeps the door's
// terminal or the caller's line open unless it is given them (a child that
// kept the line would hold the call open after the door ended).
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <vector>

namespace gabby {

// exec's lists: pointers into the strings, ended by a null. Made before a
// fork, so that the child only has to call exec.
std::vector<char*> ExecPointers(const std::vector<std::string>& words);

// fork(); the child starts with the door's signals at their defaults.
pid_t ForkChild();

// In a child: the standard streams from the descriptors given (-1 for
// /dev/null), and of the rest only the ones in keep, which become
// close-on-exec. One of them that was a standard stream's number is moved
// above them; keep then holds its new number.
void KeepOnlyDescriptors(int input, int output, int error, std::span<int> keep);

// Where a child stands among the processes.
enum class ChildGroup {
  kDoors,       // in the door's process group
  kOwn,         // a process group of its own, to be ended as a whole
  kOnTerminal,  // on its input terminal: when that is not the door's
                // controlling terminal, it becomes the child's, in a session
                // of its own, so that job control and Ctrl-C work there
};

struct ChildProgram {
  std::vector<std::string> arguments;  // the first is looked up in PATH
  // The whole environment it gets; null for the door's own.
  const std::vector<std::string>* environment = nullptr;
  int input = -1;  // -1: /dev/null
  int output = -1;
  int error = -1;
  ChildGroup group = ChildGroup::kDoors;
};

struct StartedChild {
  enum class Step { kNone, kPipe, kFork, kExec };

  bool Running() const { return failed == Step::kNone; }

  pid_t pid = -1;
  Step failed = Step::kNone;  // what did not work when it did not start
  int error = 0;              // and its errno
};

// Starts the program and returns once it runs or could not start; a child
// whose program could not be run is reaped here.
StartedChild StartChild(const ChildProgram& program);

}  // namespace gabby
