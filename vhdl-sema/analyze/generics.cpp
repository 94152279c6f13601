#include "vhdl-sema/analyze/generics.h"

namespace vexa::sema {}  // namespace vexa::sema
