// Debug forms of the statement code, lowered expressions and integer programs.

#include <array>

#include "sim/code.h"
#include "sim/debug_form.h"
#include "sim/psl.h"

namespace vexa::sim {

namespace {

// Indexed by the number of a PredefOp, so the order here must match the enum: Eq is 0, And is 6,
// Add is 13. A name too many fails to compile, but a missing one does not: std::array fills the
// tail with empty views, and the names after the gap shift by one place.
constexpr std::array<std::string_view, sema::kPredefOpCount> kPredefNames = {
    "Eq",        "Ne",      "Lt",      "Le",      "Gt",      "Ge",      "And",    "Or",
    "Nand",      "Nor",     "Xor",     "Xnor",    "Not",     "Add",     "Sub",    "Mul",
    "Div",       "Mod",     "Rem",     "Pow",     "Neg",     "Pos",     "Abs",    "Concat",
    "Sll",       "Srl",     "Sla",     "Sra",     "Rol",     "Ror",     "MatchEq", "MatchNe",
    "MatchLt",   "MatchLe", "MatchGt", "MatchGe", "Condition", "Minimum", "Maximum", "ToString",
    "Now",       "Native"};

// Position is the AttrKind value, so Left is 0 and Event is 14. An attribute inserted in the
// middle of the enum needs its name inserted at the same place, or the attributes after it print
// under a neighbour's name.
constexpr std::array<std::string_view, sema::kAttrKindCount> kAttrNames = {
    "Left",       "Right",       "High",       "Low",          "Length",      "Ascending",
    "Image",      "Value",       "Pos",        "Val",          "Succ",        "Pred",
    "LeftOf",     "RightOf",     "Event",      "Active",       "LastValue",   "LastEvent",
    "LastActive", "Stable",      "Quiet",      "Transaction",  "Delayed",     "Driving",
    "DrivingValue", "InstanceName", "PathName", "SimpleName",  "Reflect",     "PslEvent",
    "PslSignal"};

// Slot 0 is an empty string because named kinds start at 1: Len is 1, Left is 2, Get is 7. That is
// why the array is one longer than kOpKindCount. As with the other std::array tables, a forgotten
// name at the end leaves an empty view without a compile error.
constexpr std::array<std::string_view, kOpKindCount + 1> kOpKindNames = {
    "",               "Len",          "Left",         "Right",          "High",
    "Low",            "Ascending",    "Get",          "Set",            "Slice",
    "Const",          "Copy",         "CatArray",     "CatElem",        "CatEnd",
    "Fit",            "Eq",           "Cmp",          "ArgInt",         "ArgArray",
    "ArgDefault",     "Call",         "Fill",         "RangeError",     "ArithError",
    "SetSlice",       "Convert",      "Report",       "IeeeOff",        "NoReturn",
    "ProcCall",       "Image",        "Deref",        "Alloc",          "EvalOp",
    "TakeInt",        "FitAny",       "Field",        "SetFieldInt",    "SetFieldVal",
    "ExecOp",         "IndexCheck",   "HandOver",     "SigRead",        "SigConst",
    "AliasFit",       "GetVal",       "SetVal",       "FillVal",        "CallProc",
    "TakeOut",        "ArgAccess",    "EnvGetInt",    "EnvGetVal",      "EnvSetInt",
    "EnvSetVal",      "IndexFail",    "IndexFailConst", "SigEdge",      "Drive",
    "Save",           "Pow",          "CatVal",       "Predef",         "Eval",
    "Suspend",        "Ref",          "Drive8",       "Map8",           "Not8",
    "Copy8",          "Arith8",       "Cmp8",         "Reduce8",        "DriveInt",
    "GlobalGetInt",   "GlobalGetVal", "GlobalSetInt", "GlobalSetVal",   "RangeErrorTy",
    "IndexError",     "SliceError",   "LengthError",  "AllocSlow",      "BytesCmp",
    "ConvertError",   "LocateError",  "ImageInt",     "IndexCheckTy",   "AliasLengthError",
    "ReportBytes",    "GetAlias",     "ImageLen",     "ImageCopy",      "SliceSetError",
    "SliceCopy",      "LineLen",      "LineFetch",    "LineBounds",     "LineNew",
    "GlobalIntD",     "GlobalFetch",  "PathInt",      "PathFetch",      "PathSetInt",
    "LineWrite",      "LineFree",     "ToStringLen",  "ToInt8",         "PathSetVal",
    "SigParamDrive",  "SigParamDrive8", "SigParamDriveRec", "SigHandle", "SigHRead",
    "SigHDrive",      "SigHPath",     "SigHFetch",    "SigHRec",        "SigHEvent",
    "SigHDrivePath",  "SigHDrive8",   "SigHDriveRec", "SensAdd",        "SensMake",
    "PathSet8",       "PathSetRec",   "Fill64",       "PathRec",        "RealArith",
    "RealCmp",        "RealOfInt",    "IntOfReal",    "RealCheck",      "RealImage",
    "PhysReal",       "WriteLine",    "TimeImage",      "DriveNull",      "ObjectPathInt",
    "ObjectPathSetInt", "UndoMark",   "UndoBack",     "UndoKeep",     "SigImage",
    "BoundCall",      "LineMark",     "LineBack",     "LineKeep",     "LineAppend",
    "LineDrop",       "LineByte",     "SigHTrigger",  "WaveAdd",      "SigHDriveWave",
    "LengthGiveUp",   "SigHSub",     "RealMath",     "ResultBounds", "ParamWave",
    "SigHElem",       "ObjectBase",   "ObjectElemSetInt", "KeyPathInt", "KeyPathSet",
    "ObjectPathSetWord", "HeapNew",   "HeapFree",     "KeyPathFetch",
    "ResultBoundsTake", "IntBits", "WriteLineDecl", "ResizeBits", "WordsExtreme",
    "SigHSlice"};

// An owned child that may be absent prints as an optional.
void optional_box(DebugWriter& w, const platform::Box<Lx>& b) {
    // The test has to come before the dereference below. Children that may be missing must be
    // printed through this helper, since the printers dereference the other boxes directly.
    if (!b) {
        w.none();
        return;
    }
    w.open_tuple("Some");
    w.item(*b);
    w.close();
}

// Leaves the tuple open with its one item started. The caller must write exactly one value, then
// call close(), or the nesting of the rest of the output is off.
void once_cell_open(DebugWriter& w) {
    w.open_tuple("OnceCell");
    w.item();
}

// Tells three states apart: a missing or unfilled cell gives OnceCell(<uninit>), a cell filled
// with an empty result gives OnceCell(None), and a cell filled with a plan gives
// OnceCell(Some(plan)). Printing looks at the cell as it stands and does not build a plan.
void print_plan_cell(DebugWriter& w, const Rc<PlanCell>& p) {
    once_cell_open(w);
    if (!p || !p->cell.filled()) {
        w.raw("<uninit>");
    } else if (!*p->cell.value) {
        w.none();
    } else {
        w.open_tuple("Some");
        // The three dereferences go through the cell's value, then the possibly empty result
        // tested above, then the handle to the plan itself. The order of the branches guarantees
        // that the first two are present here.
        w.item(***p->cell.value);
        w.close();
    }
    w.close();
}

// Visitor over the alternatives of LxKind. std::visit needs a matching overload for each
// alternative, so a new expression kind does not compile until it is given a printed form here.
// Child expressions lead back to format_debug for Lx, so a whole tree is written by recursion.
struct KindPrinter {
    DebugWriter& w;

    void operator()(const lx::Const& k) { w.tuple("Const", k.value); }
    // The text and its cache sit behind a shared handle, which must be non-null. The cache part
    // shows whether a value has been stored yet, so the same literal can print differently before
    // and after its first use.
    void operator()(const lx::Str& k) {
        w.open_record("Str");
        w.field("bytes", k.bytes->bytes);
        w.field("cache");
        once_cell_open(w);
        if (k.bytes->cache.filled())
            format_debug(w, *k.bytes->cache.value);
        else
            w.raw("<uninit>");
        w.close();
        w.close();
    }
    void operator()(const lx::StrWide& k) { w.tuple("StrWide", k.chars); }
    void operator()(const lx::Local& k) {
        w.open_record("Local");
        w.field("slot", k.slot);
        w.field("decl", k.decl);
        w.close();
    }
    void operator()(const lx::Global& k) { w.tuple("Global", k.decl); }
    void operator()(const lx::Signal& k) {
        w.open_record("Signal");
        // A signal is identified either by a direct reference or by a row number, and kNoRow in
        // row means that the reference is the valid one. The field name, r or row, shows which
        // form the node has, and the unused one is left out.
        if (k.row == lx::kNoRow)
            w.field("r", k.r.signal());
        else
            w.field("row", k.row);
        w.field("decl", k.decl);
        w.close();
    }
    void operator()(const lx::Alias& k) {
        w.open_record("Alias");
        w.field("decl", k.decl);
        w.field("target", *k.target);
        w.close();
    }
    void operator()(const lx::Name& k) { w.tuple("Name", k.decl); }
    // Both operands are dereferenced without a test, so a Binary node must own two children by the
    // time it is printed. The same holds for the boxes that other overloads dereference directly.
    void operator()(const lx::Binary& k) {
        w.open_record("Binary");
        w.field("op", k.op);
        w.field("func", k.func);
        w.field("a", *k.a);
        w.field("b", *k.b);
        w.field("real", k.real);
        w.field("types", k.types);
        w.close();
    }
    void operator()(const lx::Concat& k) { w.tuple("Concat", k.parts); }
    void operator()(const lx::ShortCircuit& k) {
        w.open_record("ShortCircuit");
        w.field("op", k.op);
        w.field("a", *k.a);
        w.field("b", *k.b);
        w.close();
    }
    void operator()(const lx::Call& k) {
        w.open_record("Call");
        w.field("func", k.func);
        w.field("args", k.args);
        // Calling field with a name alone writes no value, so the next call must supply it. This
        // pairing is used wherever a value needs a helper such as optional_box or print_plan_cell
        // instead of a plain format_debug overload.
        w.field("object");
        optional_box(w, k.object);
        w.field("plan");
        print_plan_cell(w, k.plan);
        w.close();
    }
    void operator()(const lx::Index& k) {
        w.open_record("Index");
        w.field("prefix", *k.prefix);
        w.field("indexes", k.indexes);
        w.close();
    }
    void operator()(const lx::Slice& k) {
        w.open_record("Slice");
        w.field("prefix", *k.prefix);
        w.field("range", *k.range);
        w.close();
    }
    void operator()(const lx::Field& k) {
        w.open_record("Field");
        w.field("prefix", *k.prefix);
        w.field("field", k.field);
        w.close();
    }
    void operator()(const lx::Deref& k) { w.tuple("Deref", *k.operand); }
    void operator()(const lx::Aggregate& k) { w.tuple("Aggregate", k.elements); }
    void operator()(const lx::Qualified& k) { w.tuple("Qualified", *k.operand); }
    void operator()(const lx::Convert& k) { w.tuple("Convert", *k.operand); }
    void operator()(const lx::Attr& k) {
        w.open_record("Attr");
        w.field("attr", k.attr);
        // The prefix can be a type, a named declaration or an expression. The LAttrPrefix overload
        // of format_debug picks the form, so nothing is decided here.
        w.field("prefix", k.prefix);
        w.field("arg");
        optional_box(w, k.arg);
        w.close();
    }
    void operator()(const lx::Allocator& k) {
        w.open_record("Allocator");
        w.field("init");
        optional_box(w, k.init);
        w.field("subtype", k.subtype);
        w.close();
    }
    void operator()(const lx::Conditional& k) {
        w.open_record("Conditional");
        w.field("arms", k.arms);
        w.field("otherwise", *k.otherwise);
        w.close();
    }
    void operator()(const lx::Here& k) { w.tuple("Here", k.name); }
    void operator()(const lx::External& k) {
        w.open_record("External");
        // The printed label is class, while the member is cls because class is a reserved word in
        // C++.
        w.field("class", k.cls);
        w.field("path", k.path);
        w.field("indexes", k.indexes);
        w.close();
    }
    // Writes the compiled program followed by the expression it stands in for. The node keeps
    // both, so a dump lets the two be compared side by side. The replaced tree is dereferenced and
    // must be present.
    void operator()(const lx::ProgNode& k) { w.tuple("Prog", k.prog, *k.replaced); }
    void operator()(const lx::ParamConversion& k) {
        w.open_record("ParamConversion");
        w.field("value", *k.value);
        w.field("target", *k.target);
        w.field("back", *k.back);
        w.close();
    }
    // Carries no data worth printing, so the name alone is the whole form.
    void operator()(const lx::FormalValue&) { w.unit("FormalValue"); }
};

// An absent expression still gets its field, so the record keeps the same shape whether or not a
// value is there.
void print_optional_lx(DebugWriter& w, std::string_view name, const std::optional<Lx>& e) {
    w.field(name, e);
}

// Visitor over statement operations, reached through CodeOp's own visit, which works from a tag
// rather than a std::variant. Jump targets print as plain indexes into the ops list of the
// enclosing Code, so they are read by counting the printed operations from zero.
struct OpPrinter {
    DebugWriter& w;

    // shape_element is not printed, so two Elab operations that differ in that flag alone have the
    // same debug form.
    void operator()(const op::Elab& o) {
        w.open_record("Elab");
        w.field("decl", o.decl);
        print_optional_lx(w, "init", o.init);
        print_optional_lx(w, "shape", o.shape);
        w.field("plain", o.plain);
        w.field("pos", o.pos);
        w.close();
    }
    void operator()(const op::VarAssign& o) {
        w.open_record("VarAssign");
        w.field("target", o.target);
        w.field("value", o.value);
        w.close();
    }
    void operator()(const op::SigAssign& o) {
        w.open_record("SigAssign");
        w.field("target", o.target);
        w.field("delay", o.delay);
        w.field("reject", o.reject);
        w.field("waveform", o.waveform);
        w.close();
    }
    void operator()(const op::Force& o) {
        w.open_record("Force");
        w.field("target", o.target);
        w.field("value", o.value);
        w.close();
    }
    void operator()(const op::Jump& o) { w.tuple("Jump", o.to); }
    // The jump is taken when cond is false; when it is true, control goes on to the next
    // operation. While code is being generated, to may still be the placeholder 0.
    void operator()(const op::JumpIfNot& o) {
        w.open_record("JumpIfNot");
        w.field("cond", o.cond);
        w.field("to", o.to);
        w.close();
    }
    void operator()(const op::Wait& o) {
        w.open_record("Wait");
        w.field("index", o.index);
        w.field("on", o.on);
        w.field("until", o.until);
        w.field("timeout", o.timeout);
        // True for a wait with no sensitivity list, condition or timeout. It is stored rather than
        // worked out from the three fields before it.
        w.field("forever", o.forever);
        w.close();
    }
    void operator()(const op::Assert& o) {
        w.open_record("Assert");
        w.field("cond", o.cond);
        w.field("report", o.report);
        w.field("severity", o.severity);
        w.close();
    }
    void operator()(const op::Report& o) {
        w.open_record("Report");
        w.field("report", o.report);
        w.field("severity", o.severity);
        w.close();
    }
    // Each entry of alts pairs the choices of one alternative with the index of its first
    // operation, and end is the index after the last alternative. matching prints as None for an
    // ordinary case statement, and as a bool for a matching one.
    void operator()(const op::Case& o) {
        w.open_record("Case");
        w.field("expr", o.expr);
        w.field("alts", o.alts);
        w.field("end", o.end);
        w.field("matching", o.matching);
        w.close();
    }
    // state is the loop's number among the for loops of the body, while slot is where its
    // parameter lives. The two are numbered separately and need not be equal.
    void operator()(const op::ForInit& o) {
        w.open_record("ForInit");
        w.field("slot", o.slot);
        w.field("state", o.state);
        w.field("range", o.range);
        w.field("exit", o.exit);
        w.close();
    }
    // body is the index of the first operation in the loop, and fast is the index of the FastFor
    // that precedes the ForInit of the same loop.
    void operator()(const op::ForNext& o) {
        w.open_record("ForNext");
        w.field("slot", o.slot);
        w.field("state", o.state);
        w.field("body", o.body);
        w.field("fast", o.fast);
        w.close();
    }
    void operator()(const op::Call& o) {
        w.open_record("Call");
        w.field("proc", o.proc);
        w.field("args", o.args);
        w.field("object", o.object);
        w.field("pos", o.pos);
        w.field("plan");
        print_plan_cell(w, o.plan);
        w.close();
    }
    void operator()(const op::Return& o) { w.tuple("Return", o.value); }
    // Prints None inside the tuple when no fast form was built. The ordinary ForInit and ForNext
    // operations are in the list in either case.
    void operator()(const op::FastFor& o) { w.tuple("FastFor", o.loop); }
    void operator()(const op::Psl& o) {
        w.open_tuple("Psl");
        // The item is opened by hand because the directive is held through a handle that can be
        // empty; it is tested before being dereferenced, and an empty one prints as None.
        w.item();
        if (o.directive) format_debug(w, *o.directive);
        else w.none();
        w.close();
    }
    void operator()(const op::End&) { w.unit("End"); }
};

// Visitor over the steps of an integer program. dst, a and b are numbers rather than nested
// expressions, so the data flow is followed by matching a step's dst with the operands of later
// steps.
struct ProgOpPrinter {
    DebugWriter& w;
    void operator()(const prog::Const& o) {
        w.open_record("Const");
        w.field("dst", o.dst);
        w.field("v", o.v);
        w.close();
    }
    void operator()(const prog::Slot& o) {
        w.open_record("Slot");
        w.field("dst", o.dst);
        w.field("slot", o.slot);
        w.close();
    }
    void operator()(const prog::Elem& o) {
        w.open_record("Elem");
        w.field("dst", o.dst);
        w.field("slot", o.slot);
        w.field("idx", o.idx);
        w.close();
    }
    void operator()(const prog::AliasElem& o) {
        w.open_record("AliasElem");
        w.field("dst", o.dst);
        w.field("slot", o.slot);
        w.field("alias", o.alias);
        w.field("idx", o.idx);
        w.close();
    }
    void operator()(const prog::Bin& o) {
        w.open_record("Bin");
        w.field("op", o.op);
        w.field("dst", o.dst);
        w.field("a", o.a);
        w.field("b", o.b);
        w.close();
    }
    void operator()(const prog::Bound& o) {
        w.open_record("Bound");
        w.field("dst", o.dst);
        w.field("slot", o.slot);
        w.field("which", o.which);
        w.close();
    }
    void operator()(const prog::Row& o) {
        w.open_record("Row");
        w.field("dst", o.dst);
        w.field("row", o.row);
        w.close();
    }
    void operator()(const prog::RealSlot& o) {
        w.open_record("RealSlot");
        w.field("dst", o.dst);
        w.field("slot", o.slot);
        w.close();
    }
    void operator()(const prog::ToReal& o) {
        w.open_record("ToReal");
        w.field("dst", o.dst);
        w.field("a", o.a);
        w.close();
    }
};

// Visitor over the statements of a fast loop body. The at field ties a fast statement to a place
// in the ordinary operation list, which helps when the two forms of one loop are compared. Nested
// bodies, as in If, print through the FastStmt overload again.
struct FastPrinter {
    DebugWriter& w;
    void operator()(const fast::Assign& s) {
        w.open_record("Assign");
        w.field("target", s.target);
        w.field("value", s.value);
        w.field("at", s.at);
        w.close();
    }
    void operator()(const fast::Element& s) {
        w.open_record("Element");
        w.field("slot", s.slot);
        w.field("target", s.target);
        w.field("index", s.index);
        w.field("value", s.value);
        w.field("at", s.at);
        w.close();
    }
    void operator()(const fast::If& s) {
        w.open_record("If");
        w.field("arms", s.arms);
        w.field("otherwise", s.otherwise);
        w.field("at", s.at);
        w.close();
    }
    // Exit and Next print as tuples: first the condition, then at.
    void operator()(const fast::Exit& s) { w.tuple("Exit", s.cond, s.at); }
    void operator()(const fast::Next& s) { w.tuple("Next", s.cond, s.at); }
    void operator()(const fast::Slow& s) { w.tuple("Slow", s.at); }
    void operator()(const fast::Return& s) {
        w.open_record("Return");
        w.field("value", s.value);
        w.field("at", s.at);
        w.close();
    }
};

}  // namespace

// A value past the table gives an empty view instead of reading beyond the end. Kind 0 gives an
// empty view too, so an empty result covers both cases and a caller cannot tell them apart.
std::string_view op_kind_name(OpKind k) {
    auto n = static_cast<size_t>(k);
    return n < kOpKindNames.size() ? kOpKindNames[n] : std::string_view();
}

// Has no range test, unlike the attribute and OpKind lookups, so op must be a named member of the
// enum.
void format_debug(DebugWriter& w, PredefOp op) {
    w.unit(kPredefNames[static_cast<size_t>(op)]);
}
// Out-of-range values give an empty view, which format_debug for AttrKind then passes on as an
// empty unit name.
std::string_view attr_kind_member_name(AttrKind k) {
    auto n = static_cast<size_t>(k);
    return n < kAttrNames.size() ? kAttrNames[n] : std::string_view();
}

void format_debug(DebugWriter& w, AttrKind a) {
    w.unit(attr_kind_member_name(a));
}
void format_debug(DebugWriter& w, ObjectClass c) {
    // The order follows the enum values, so a class added to ObjectClass needs its name at the
    // same position. The cast value is used as the index directly and must be within the list.
    static constexpr std::string_view kNames[] = {"Constant", "Signal", "Variable",
                                                  "SharedVariable", "File"};
    w.unit(kNames[static_cast<size_t>(c)]);
}
void format_debug(DebugWriter& w, OpKind k) {
    w.unit(op_kind_name(k));
}
void format_debug(DebugWriter& w, DelayKind k) {
    static constexpr std::string_view kNames[] = {"Transport", "Inertial", "Reject"};
    w.unit(kNames[static_cast<size_t>(k)]);
}
void format_debug(DebugWriter& w, PslVerb v) {
    static constexpr std::string_view kNames[] = {"Assert", "Assume", "Restrict", "Cover"};
    w.unit(kNames[static_cast<size_t>(v)]);
}
void format_debug(DebugWriter& w, ProgBinOp op) {
    // The names with a leading R start at 16, after the sixteen others, so RAdd is 16 and RGe is
    // 25. The order must stay that of ProgBinOp.
    static constexpr std::string_view kNames[] = {"Add", "Sub", "Mul", "Div", "Mod", "Rem",
                                                  "Eq",  "Ne",  "Lt",  "Le",  "Gt",  "Ge",
                                                  "And", "Or",  "Nand", "Nor",
                                                  "RAdd", "RSub", "RMul", "RDiv",
                                                  "REq", "RNe", "RLt", "RLe", "RGt", "RGe"};
    // The array takes its length from the list, so a name missing or in excess stops the build
    // here. It checks the count alone: two names swapped would still pass.
    static_assert(std::size(kNames) == kProgBinOps);
    w.unit(kNames[static_cast<size_t>(op)]);
}

void format_debug(DebugWriter& w, const ProgOp& op) {
    std::visit(ProgOpPrinter{w}, op);
}
// result prints after the steps, so the dump reads in the order in which the program produces its
// value.
void format_debug(DebugWriter& w, const Prog& p) {
    w.open_record("Prog");
    w.field("code", p.code);
    w.field("result", p.result);
    w.close();
}

// Type and source span come before the kind at each level of the tree, which makes dumps long but
// lets any sub-expression be traced to its source. The kind field is where the recursion goes on.
void format_debug(DebugWriter& w, const Lx& e) {
    w.open_record("Lx");
    w.field("ty", e.ty);
    w.field("span", e.span);
    w.field("kind", e.kind);
    w.close();
}
void format_debug(DebugWriter& w, const LxKind& k) {
    std::visit(KindPrinter{w}, k);
}
// One generic lambda handles the range forms through compile-time tests on the alternative's type.
// The final branch takes what the earlier ones do not, so a new form with a value member would
// compile and print as Record; add its own branch before it.
void format_debug(DebugWriter& w, const LRange& r) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, lx::Explicit>) {
                w.open_record("Explicit");
                w.field("left", v.left);
                w.field("dir", v.dir);
                w.field("right", v.right);
                w.close();
            } else if constexpr (std::is_same_v<T, lx::OfArray>) {
                w.open_record("OfArray");
                w.field("prefix", v.prefix);
                w.field("dim", v.dim);
                w.field("reverse", v.reverse);
                w.close();
            } else if constexpr (std::is_same_v<T, lx::OfType>) {
                w.open_record("OfType");
                w.field("ty", v.ty);
                w.field("dim", v.dim);
                w.field("reverse", v.reverse);
                w.close();
            } else {
                w.tuple("Record", v.value);
            }
        },
        r.kind);
}
// Others is the fallback branch and reads nothing from the alternative. A new kind of choice would
// therefore print as Others without a compile error until a branch is added.
void format_debug(DebugWriter& w, const LChoice& c) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Lx>)
                w.tuple("Expr", v);
            else if constexpr (std::is_same_v<T, LRange>)
                w.tuple("Range", v);
            else if constexpr (std::is_same_v<T, lx::FieldChoice>)
                w.tuple("Field", v.field);
            else
                w.unit("Others");
        },
        c.kind);
}
void format_debug(DebugWriter& w, const LElement& e) {
    w.open_record("LElement");
    w.field("choices", e.choices);
    w.field("value", e.value);
    w.close();
}
void format_debug(DebugWriter& w, const LArg& a) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, lx::ValueArg>) {
                w.tuple("Value", v.value);
            } else if constexpr (std::is_same_v<T, lx::FixedArg>) {
                // As with signals, kNoRow selects the stored value, and any other row is printed
                // instead of it. The two cases get different names, Fixed and FixedRow, so the
                // number is not mistaken for a value.
                if (v.row == lx::kNoRow)
                    w.tuple("Fixed", v.value);
                else
                    w.tuple("FixedRow", v.row);
            } else {
                w.open_tuple("Actual");
                w.item();
                // The inner tuple keeps an omitted actual visible: Actual(None) is an argument
                // that was left out, while Actual(Some(...)) holds what was passed.
                if (v.actual)
                    w.tuple("Some", *v.actual);
                else
                    w.none();
                w.close();
            }
        },
        a.kind);
}
// LAttrPrefix is itself the variant, so it is visited directly and not through a kind member. The
// last alternative is held by pointer, hence the dereference, and it must not be empty.
void format_debug(DebugWriter& w, const LAttrPrefix& p) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, lx::TypePrefix>)
                w.tuple("Type", v.ty);
            else if constexpr (std::is_same_v<T, lx::NamedPrefix>)
                w.tuple("Named", v.decl);
            else
                w.tuple("Expr", *v);
        },
        p);
}

// Writes declaration to slot, taken from the order list, where position is the slot number: if
// order holds A then B, the map shows A with 0 and B with 1. Walking order also keeps the output
// the same from run to run.
void format_debug(DebugWriter& w, const SlotMap& s) {
    w.open_map();
    for (uint32_t i = 0; i < s.size(); ++i) w.entry(s.order[i], i);
    w.close();
}

void format_debug(DebugWriter& w, const Code& c) {
    w.open_record("Code");
    w.field("ops", c.ops);
    w.field("loop_states", c.loop_states);
    w.field("file", c.file);
    w.field("process", c.process);
    w.field("slots");
    // A Code without a slot map prints as if the map were empty, so the field is always a map and
    // the two cases look alike.
    if (c.slots)
        format_debug(w, *c.slots);
    else
        format_debug(w, SlotMap{});
    w.field("ieee", c.ieee);
    w.field("subprogram", c.subprogram);
    w.close();
}
// The operation's tag selects the OpPrinter overload, so the output carries the operation's own
// name with no CodeOp wrapper around it.
void format_debug(DebugWriter& w, const CodeOp& op) {
    op.visit(OpPrinter{w});
}
void format_debug(DebugWriter& w, const ParamCheck& c) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, check::General>) {
                w.unit("General");
            } else if constexpr (std::is_same_v<T, check::Pass>) {
                w.unit("Pass");
            } else if constexpr (std::is_same_v<T, check::Array>) {
                w.open_record("Array");
                w.field("left", v.left);
                w.field("dir", v.dir);
                w.field("len", v.len);
                w.close();
            } else {
                // Fallback for the remaining kind of check, an integer range given by lo and hi.
                // An alternative without those members fails to compile here.
                w.open_record("Int");
                w.field("lo", v.lo);
                w.field("hi", v.hi);
                w.close();
            }
        },
        c);
}
void format_debug(DebugWriter& w, const CallPlan& p) {
    w.open_record("CallPlan");
    w.field("func", p.func);
    w.field("code");
    // A plan without code prints the form of a default Code, which keeps the field a record in
    // both cases.
    if (p.code)
        format_debug(w, *p.code);
    else
        format_debug(w, Code{});
    w.field("region", p.region);
    w.field("params", p.params);
    w.field("checks", p.checks);
    w.field("ret", p.ret);
    w.field("native");
    once_cell_open(w);
    // Shows whether native code has been stored, not what it is. A missing cell and an unfilled
    // one both read as <uninit>.
    w.raw(p.native && p.native->cell.filled() ? "native code" : "<uninit>");
    w.close();
    w.field("impure", p.impure);
    w.close();
}
void format_debug(DebugWriter& w, const FastLoop& f) {
    w.open_record("FastLoop");
    w.field("slot", f.slot);
    w.field("state", f.state);
    w.field("range", f.range);
    w.field("body", f.body);
    w.field("targets", f.targets);
    w.field("elements");
    w.open_list();
    // Each entry is read into a plain bool first, so the writer gets a bool and not whatever the
    // container's iterator yields.
    for (bool b : f.elements) w.item(b);
    w.close();
    w.field("arrays", f.arrays);
    w.field("end", f.end);
    w.close();
}
void format_debug(DebugWriter& w, const FastStmt& s) {
    // The visit covers the kind member alone, so the output starts with the name of the statement
    // form.
    std::visit(FastPrinter{w}, s.kind);
}

}  // namespace vexa::sim
