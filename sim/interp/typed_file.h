#pragma once
// The byte format of typed files (files of any element type but TEXT's STRING and CHARACTER): a
// header naming and fingerprinting the element type, then one record per value. Values are
// encoded big-endian: enumerations in 1 byte (4 above 256 literals), integers, physical values
// and reals in 8, arrays and records as their elements in order. A file of an unconstrained
// array type puts a 4-byte element count before each value.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;

// What a typed file holds, built at each open from the file type.
struct TypedFileDescriptor {
    std::string element_type_name;  // display name of the element type
    std::string file_type_name;     // display name of the file type
    uint64_t fingerprint = 0;       // FNV-1a 64 of the element type's description
    uint64_t element_width = 0;     // bytes of one value (of one array element when unconstrained)
    bool unconstrained = false;     // each value is an array with its own length
    TypeId element_type;
};

inline constexpr std::string_view kTypedFileMagic{"VEXA-TF\0", 8};
inline constexpr uint16_t kTypedFileVersion = 1;
inline constexpr size_t kTypedFileFixedHeader = 20;

// The descriptor of file type `file_type` whose element type is `element_type`; the error of a
// subtype range or default value, or "a file cannot hold values of type {} (LRM 5.5.1)".
std::expected<TypedFileDescriptor, std::string> build_typed_descriptor(ExecCtx& ctx,
                                                                       TypeId file_type,
                                                                       TypeId element_type,
                                                                       Frame& frame);
// Appends the description of `t` (with `sample`, a value of it, giving array lengths) to
// `text` and gives the width of one encoded value. On error `text` is left as it was.
std::expected<uint64_t, std::string> describe_file_type(ExecCtx& ctx, TypeId t,
                                                        const Value& sample, Frame& frame,
                                                        std::string& text);
// A name as descriptions write it: identifiers in lower case, character literals and extended
// identifiers unchanged.
std::string canonical_name_text(std::string_view name);
// FNV-1a 64 over the bytes of `text`.
uint64_t fnv1a64(std::string_view text);

std::string typed_file_header_bytes(const TypedFileDescriptor& d);
// The header's length (the first value's offset) when `bytes` (the file's first bytes) start
// with a header for `d`'s element type, else the message that says why not.
std::expected<uint64_t, std::string> check_typed_file_header(const TypedFileDescriptor& d,
                                                             std::string_view bytes);

// Appends the encoding of `v`, a value of `t`; "WRITE of a value of type {} to a file is not
// supported" when it has none.
std::expected<void, std::string> encode_typed_element(const sema::Db& db, TypeId t,
                                                      const Value& v, std::string& out);

struct TypedDecodeError {
    enum class Kind : uint8_t { Truncated = 0, BadPosition = 1, Unsupported = 2 };
    Kind kind = Kind::Truncated;
    TypeId type;            // BadPosition: the enumeration type; Unsupported: the type
    uint64_t position = 0;  // BadPosition
};
// Decodes a value of `t` shaped like `templ` from `bytes` at `offset`, which moves past it.
std::expected<Value, TypedDecodeError> decode_typed_element(const sema::Db& db, TypeId t,
                                                            const Value& templ,
                                                            std::string_view bytes,
                                                            uint64_t& offset);
// The READ message of a decoding error for file `file_name` and VALUE's type `value_type`.
std::string typed_read_error(const sema::Db& db, std::string_view file_name, TypeId value_type,
                             const TypedDecodeError& e);

// A value read from a file fitted to the subtype `t` of the READ's VALUE.
EvalResult rebuild_value_for_type(ExecCtx& ctx, TypeId t, Value v, Frame& frame);

// Where value `k` of a file starts: the byte offset and, inside a variable-length record, the
// number of that record's elements from k on (0 when k starts a record).
struct ElementOffset {
    uint64_t offset = 0;
    uint64_t record_rest = 0;
};
struct FileLayout {
    uint64_t data_offset = 0;
    uint64_t width = 1;
    bool unconstrained = false;
};
ElementOffset typed_element_offset(const FileLayout& layout, std::string_view bytes, uint64_t k);

// The complete count-prefixed records of a file of arrays from `data_offset` on: where each
// starts and its element count.
struct ArrayRecord {
    uint64_t start = 0;
    uint64_t count = 0;
};
std::vector<ArrayRecord> complete_array_records(const FileLayout& layout, std::string_view bytes);

}  // namespace vexa::sim
