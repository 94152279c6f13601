// The owned blocks of operations: copies and release.

#include "sim/code.h"

namespace vexa::sim {

namespace {

// Finds the type whose tag matches and copy-constructs a new block of it. The fold stops at the
// first match.
template <class... Ts>
void* copy_block(CodeOpTag tag, const CodeOp& from, CodeOpTypeList<Ts...>) {
    void* out = nullptr;
    (void)((tag == code_op_tag<Ts> ? (out = new Ts(*from.get_if<Ts>()), true) : false) || ...);
    return out;
}

template <class... Ts>
void delete_block(CodeOpTag tag, void* block, CodeOpTypeList<Ts...>) {
    (void)((tag == code_op_tag<Ts> ? (delete static_cast<Ts*>(block), true) : false) || ...);
}

// These two own no heap block, so copying store_ is enough and nothing is deleted.
bool in_place(CodeOpTag tag) {
    return tag == CodeOpTag::Jump || tag == CodeOpTag::End;
}

}  // namespace

CodeOp::CodeOp(const CodeOp& o) : tag_(o.tag_), store_(o.store_) {
    if (!in_place(tag_)) store_.boxed = copy_block(tag_, o, CodeOpTypes{});
}

CodeOp& CodeOp::operator=(const CodeOp& o) {
    // Copying into a temporary first leaves this operation unchanged if an allocation throws.
    if (this != &o) *this = CodeOp(o);
    return *this;
}

CodeOp& CodeOp::operator=(CodeOp&& o) noexcept {
    if (this != &o) {
        release();
        tag_ = o.tag_;
        store_ = o.store_;
        // Marking the source as End gives up its block, so it is not deleted twice.
        o.tag_ = CodeOpTag::End;
    }
    return *this;
}

void CodeOp::release() noexcept {
    if (!in_place(tag_)) delete_block(tag_, store_.boxed, CodeOpTypes{});
    tag_ = CodeOpTag::End;
}

}  // namespace vexa::sim
