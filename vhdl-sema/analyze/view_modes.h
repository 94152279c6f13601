#pragma once
// The effective modes of the elements of a port of a mode view, seen through element
// selections, indexed names and slices, nested views and converse views.

#include <optional>
#include <string>

#include "vhdl-sema/db.h"

namespace vexa::sema {

// The mode an element of a converse view has.
Mode converse_mode(Mode m);

struct ViewElementMode {
    Mode mode = Mode::In;
    std::string name;  // as `p.a.b`: the port and the element names selected
};

// For a name rooted at a port of a mode view: the element it names when its effective mode is
// `wanted`, or when it names the port or a nested view, the first element within (in view order)
// of that mode. None otherwise, and for a name not rooted at such a port.
std::optional<ViewElementMode> view_element_of_mode(const Db& db, ExprId name, Mode wanted);

}  // namespace vexa::sema
