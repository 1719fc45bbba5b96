#pragma once

namespace norvale {

// The shell's whole life: builds the context, enforces a single instance,
// opens the window "main" and the tray, runs the event loop and ends the
// process with the application's exit code. Never returns.
[[noreturn]] void run(int argc, char** argv);

}  // namespace norvale
