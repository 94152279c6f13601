/*
 * Holds the process-wide table of drives and forwards to it, for adding entries and for finding
 * them by number.
 */
#include "sim/jit/param_drives.h"

#include "sim/jit/interned_table.h"

namespace vexa::sim {

namespace {

InternedTable<ParamDrive, kParamDriveLimit> g_drives;

}  // namespace

std::optional<uint32_t> shared_param_drive(const ParamDrive& d) { return g_drives.intern(d); }

const ParamDrive* shared_param_drive_at(uint64_t n) { return g_drives.at(n); }

}  // namespace vexa::sim
