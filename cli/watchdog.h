#pragma once
// The --max-memory limit: a thread that stops the run, or ends the program, with exit code 3 when
// the process holds more memory than the limit.

#include <atomic>
#include <cstdint>
#include <string>

namespace vexa::cli {

// "the simulation uses {} MiB, over the --max-memory limit of {} MiB; stopped (...)"
std::string over_limit_message(uint64_t used, uint64_t limit);

// True for the first caller only: the watchdog and the analysis loop both check the limit, and
// only the first to find it passed reports it.
bool claim_over_limit_report();

// Sets the limit of the process's one "max-memory" thread, which checks every 100 ms and, over
// the limit, prints the error and ends the process with 3. The first nonzero limit starts the
// thread; a later call (a run nested in another) replaces the limit, and 0 turns it off. No
// thread when the process's memory cannot be read or the thread cannot start (the run goes on
// without a limit).
void start_memory_watchdog(uint64_t limit);

// While a run goes on (`word` not null): over the limit the watchdog prints the error, ors `bits`
// into `word` (unless a stop reason is there already) and waits up to 10 s for the run to end,
// which clears this with null; the driver then exits with 3. A run that does not end in time,
// and a limit passed outside a run, end the process at once.
void set_memory_stop(std::atomic<uint32_t>* word, uint32_t bits);

// "the simulation uses {} MiB and the system refuses it more memory; stopped"
std::string refused_memory_message(uint64_t used);

// When the system refuses memory (a `ulimit -v`, a container's limit): the first time during a
// run, a reserve is freed, the error printed and the run asked to stop as over --max-memory;
// otherwise the error is printed and the process ends with 3.
void install_out_of_memory_handler();

}  // namespace vexa::cli
