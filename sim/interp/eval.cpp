// Expression evaluation.

#include "sim/interp/eval.h"

#include "sim/interp/attributes.h"
#include "sim/interp/eval_caches.h"
#include "sim/interp/names.h"
#include "sim/interp/types.h"
