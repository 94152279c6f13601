#pragma once
// The process's memory watchdog, shared by the programs: one thread that reads the resident
// memory every 100 ms and, past a limit, calls the program's handler; and the run a memory stop
// goes to.

#include <atomic>
#include <cstdint>

namespace vexa::api {

// Called on the watchdog's thread each time it finds the resident bytes `used` past `limit`.
using MemoryOverLimit = void (*)(uint64_t used, uint64_t limit);
// Called on the watchdog's thread once a period, before the check.
using MemoryPeriod = void (*)();

// Sets the limit and the handlers of the process's one "max-memory" thread, which checks every
// 100 ms. The first nonzero limit starts the thread; a later call (a run nested in another, the
// window's next run) replaces them, and 0 turns the check off. No thread when the process's
// memory cannot be read or the thread cannot start (the run goes on without a limit).
void start_memory_watchdog(uint64_t limit, MemoryOverLimit over, MemoryPeriod each_period = nullptr);

// The stop word of the run under way and the bits a memory stop ors into it (null: no run).
void set_memory_stop(std::atomic<uint32_t>* word, uint32_t bits);
// Asks the run under way to stop (a stop reason already there stays); false without a run.
// Never allocates, so the out-of-memory handler may call it.
bool request_memory_stop();
// Whether a run is under way (a stop word is set).
bool memory_stop_set();

}  // namespace vexa::api
