#pragma once
// Relaunching the shell in place (after an update): the executable is run
// again by the path it was started from, so that a file an update put there
// is what runs (not the replaced image that /proc/self/exe still points to),
// and the web engine's helper processes are ended and reaped first, so that
// none is left behind as a zombie of the new image.

#include <chrono>
#include <string>
#include <vector>

namespace norvale {

// The absolute path of the running executable, read at start-up before an
// update can replace it ("/proc/self/exe" when the system does not say).
std::string resolve_own_executable();

// Ends every child process of this one (SIGTERM, then SIGKILL after
// `grace`) and waits for each. Answers how many were reaped.
int end_child_processes(std::chrono::milliseconds grace);

// Replaces this process with `executable` run with `args` (argv[0] first).
// Returns only when that fails, with the system's text.
std::string exec_executable(const std::string& executable, const std::vector<std::string>& args);

}  // namespace norvale
