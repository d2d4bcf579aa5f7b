// exitHostProcess: how a host program ends while the framework runs. The framework's queues,
// timers and network sessions live on threads of their own until the process ends, so returning
// from main (or calling std::exit) runs the static destructors of the process and of the
// libraries it uses (the time-zone database, TLS tables, ...) while those threads may still be
// using them, which can crash the process on its way out. This flushes the C and C++ output
// streams and ends the process without running static destructors (handlers registered with
// std::at_quick_exit still run). Stored data needs no exit step: the store commits as it goes.
//
//   std::cout << "done\n";
//   zanthe::exitHostProcess(0);   // instead of `return 0;` from main
#pragma once

namespace zanthe {

[[noreturn]] void exitHostProcess(int status);

}  // namespace zanthe
