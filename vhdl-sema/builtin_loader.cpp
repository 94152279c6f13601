#include "vhdl-sema/design.h"

namespace vexa::sema {

// No built-in library texts are stored yet: every unit is unknown.
DiagList load_builtin_unit(Design&, VhdlVersion, LibraryId, Symbol) { return {}; }

}  // namespace vexa::sema
