#pragma once
// The design structure a recording keeps: per kernel process its name, label, kind, position,
// the signals it drives (with the lines that assign them) and the signals it reads.

#include "wave/structure.h"

namespace vexa::sim {

struct SimulationCore;

// Builds the structure of an elaborated simulation; hidden rows and processes keep their
// names out of it.
wave::DesignStructure export_design_structure(const SimulationCore& core);

}  // namespace vexa::sim
