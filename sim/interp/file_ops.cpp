// The file operations as calls: FILE_OPEN and FILE_CLOSE in their forms, READ and WRITE on file
// objects, FLUSH, ENDFILE, and the VHDL-2019 state, size and position operations.

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "platform/file.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/files.h"
#include "sim/interp/interp.h"
#include "sim/interp/std_dispatch.h"
#include "sim/interp/textio.h"
#include "sim/interp/typed_file.h"
#include "sim/text.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::TypeKind;

constexpr std::string_view kNotAFile = "not a file object";
constexpr uint64_t kMaxRecordCount = 4294967295ull;

EvalResult done() {
    return Value();
}

FileLayout layout_of(const FileEntry& e) {
    if (!e.descriptor) return FileLayout{e.data_offset, 1, false};
    return FileLayout{e.data_offset, std::max<uint64_t>(e.descriptor->element_width, 1),
                      e.descriptor->unconstrained};
}

bool write_only(const FileEntry& e) {
    return e.open_kind == FileOpenKind::WriteMode || e.open_kind == FileOpenKind::AppendMode;
}

void put_count(std::string& out, uint64_t c) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((c >> (8 * i)) & 0xff));
}

uint64_t get_count(std::string_view b, uint64_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

// ---------------------------------------------------------------------------------------------
// FILE_OPEN, FILE_CLOSE, FLUSH, ENDFILE

EvalResult call_file_open(ExecCtx& ctx, sema::DeclId callee, std::span<Value> args,
                          std::span<const TypeId> types, Frame& frame) {
    const sema::Db& db = db_of(ctx);
    const auto& sub = db.decls[callee].as<sema::SubprogramData>();
    const bool function = sub.is_function();
    const bool status_form = !function && sub.params.size() == 4;
    const size_t fi = status_form ? 1 : 0;
    if (args.size() < fi + 2 || types.size() <= fi) return fail("FILE_OPEN: missing arguments");
    const std::string name = utf8_lossy_text(value_to_bytes(args[fi + 1]));
    const uint64_t kind =
        args.size() > fi + 2 ? static_cast<uint64_t>(std::max<int64_t>(as_int(args[fi + 2]), 0))
                             : 0;
    const int64_t index = as_int(args[fi]);
    if (index < 0) return fail(std::string(kNotAFile));
    auto r = file_open(ctx, static_cast<uint64_t>(index), name, kind, types[fi], frame);
    if (!r) return fail(std::move(r.error()));
    const Value status = Value::of_int(static_cast<int64_t>(r->status));
    if (function) return status;
    if (status_form) {
        args[0] = status;
        return done();
    }
    if (!r->opened()) return fail(fmt::format("cannot open file \"{}\": {}", name, r->message));
    return done();
}

EvalResult call_file_close(ExecCtx& ctx, std::span<Value> args) {
    if (args.empty()) return done();
    const int64_t index = as_int(args[0]);
    if (index < 0) return done();
    auto r = file_close(ctx.kernel, ctx.interp, static_cast<uint64_t>(index));
    if (!r) return fail(std::move(r.error()));
    return done();
}

EvalResult call_flush(ExecCtx& ctx, std::span<Value> args) {
    FileEntry* e = args.empty() ? nullptr : file_entry(ctx.interp, args[0]);
    if (!e) return done();
    if (e->state == FileState::Writing)
        if (auto w = write_out_buffer(*e); !w)
            return fail(fmt::format("cannot write \"{}\": {}", e->name, w.error()));
    auto r = flush_file_entry(*e);
    if (!r) return fail(std::move(r.error()));
    return done();
}

EvalResult call_endfile(ExecCtx& ctx, std::span<Value> args) {
    FileEntry* e = args.empty() ? nullptr : file_entry(ctx.interp, args[0]);
    if (!e) return fail(std::string(kNotAFile));
    switch (e->state) {
        case FileState::Closed:
            return fail(fmt::format("ENDFILE: file \"{}\" is not open", e->name));
        case FileState::Loaded:
            if (write_only(*e)) return Value::of_int(1);
            if (e->record_rest != 0) return Value::of_int(0);
            return Value::of_int(e->position >= e->content.size() ? 1 : 0);
        default: return Value::of_int(1);
    }
}

// ---------------------------------------------------------------------------------------------
// Lines of text files

EvalResult call_readline(ExecCtx& ctx, std::span<Value> args) {
    FileEntry* e = args.size() < 2 ? nullptr : file_entry(ctx.interp, args[0]);
    if (!e) return fail(std::string(kNotAFile));
    if (e->state != FileState::Loaded)
        return fail(fmt::format("READLINE: file \"{}\" is not open for reading", e->name));
    if (write_only(*e))
        return fail(fmt::format("READLINE: file \"{}\" is open for writing only", e->name));
    if (e->position >= e->content.size())
        return fail(fmt::format("READLINE past the end of file \"{}\"", e->name));
    const std::string_view rest = std::string_view(e->content).substr(e->position);
    const size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    e->position = lf == std::string_view::npos ? e->content.size() : e->position + lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    new_line_value(ctx.interp, args[1], line, 1);
    return done();
}

// WRITELINE, and TEE when `tee`: the line and a line feed go to the file, the LINE is emptied.
EvalResult call_writeline(ExecCtx& ctx, std::span<Value> args, bool tee) {
    if (args.size() < 2) return fail(std::string(kNotAFile));
    LineText line = line_text(ctx.interp, args[1]);
    line.codes.push_back('\n');
    const int64_t index = as_int(args[0]);
    if (index < 0) return fail(std::string(kNotAFile));
    auto r = write_file_bytes(ctx.kernel, ctx.interp, static_cast<uint64_t>(index), line.codes);
    if (!r) return fail(std::move(r.error()));
    if (tee) {
        line.codes.pop_back();
        kernel::push_message(ctx.kernel, char_codes_text(line.codes));
    }
    new_line_value(ctx.interp, args[1], {}, 1);
    return done();
}

// ---------------------------------------------------------------------------------------------
// READ and WRITE on file objects

EvalResult call_read(ExecCtx& ctx, std::span<Value> args, std::span<const TypeId> types,
                     Frame& frame) {
    const sema::Db& db = db_of(ctx);
    FileEntry* e = file_entry(ctx.interp, args[0]);
    if (!e) return fail(std::string(kNotAFile));
    if (e->state != FileState::Loaded)
        return fail(fmt::format("READ: file \"{}\" is not open for reading", e->name));
    if (write_only(*e))
        return fail(fmt::format("READ: file \"{}\" is open for writing only", e->name));
    if (e->record_rest == 0 && e->position >= e->content.size())
        return fail(fmt::format(
            "READ past the end of file \"{}\": ENDFILE tells when it is reached",
            e->name));
    const TypeId value_type = types[1];
    const Value& value = args[1];
    const std::string_view bytes = e->content;
    uint64_t at = e->position;
    uint64_t count = 1;
    Value result;
    auto decode_error = [&](const TypedDecodeError& err) {
        return fail(typed_read_error(db, e->name, value_type, err));
    };
    const TypeId value_base = sema::base_type(db, value_type);
    const auto* array_def = db.types[value_base].get_if<sema::ArrayDef>();

    // The first `n` elements of VALUE replaced by elements decoded from `at` on.
    auto read_elements = [&](uint64_t n) -> EvalResult {
        Value out = value;
        Array& a = array_make_mut(out);
        for (uint64_t i = 0; i < n; ++i) {
            auto el = decode_typed_element(db, array_def->element, array_get(a, i), bytes, at);
            if (!el) return decode_error(el.error());
            array_set(a, i, std::move(*el));
        }
        return out;
    };

    if (!e->descriptor) {
        if (value.is_array() && array_def) {
            const uint64_t n = std::min<uint64_t>(value.array().length(), bytes.size() - at);
            EvalResult r = read_elements(n);
            if (!r) return r;
            result = std::move(*r);
            count = n;
        } else {
            auto r = decode_typed_element(db, value_type, value, bytes, at);
            if (!r) return decode_error(r.error());
            result = std::move(*r);
        }
    } else if (!e->descriptor->unconstrained) {
        auto r = decode_typed_element(db, value_type, value, bytes, at);
        if (!r) return decode_error(r.error());
        result = std::move(*r);
        count = result.is_array() ? result.array().length() : 1;
    } else {
        if (!value.is_array() || !array_def)
            return fail("READ of an array from a file without an array");
        uint64_t c = e->record_rest;
        if (c == 0) {
            if (at > bytes.size() || bytes.size() - at < 4)
                return decode_error(TypedDecodeError{});
            c = get_count(bytes, at);
            at += 4;
        }
        const uint64_t w = std::max<uint64_t>(e->descriptor->element_width, 1);
        if (c > (bytes.size() - at) / w)
            return fail(fmt::format(
                "READ: file \"{}\" ends inside a value of {} elements of type {}: it was cut "
                "short. Write it again",
                e->name, c, e->descriptor->element_type_name));
        const uint64_t len = value.array().length();
        if (types.size() < 3 && c != len)
            return fail(fmt::format(
                "READ: the value read from file \"{}\" has {} elements, and VALUE {}: READ (F, "
                "VALUE, LENGTH) reads values of any length",
                e->name, c, len));
        const uint64_t start = at;
        EvalResult r = read_elements(std::min(c, len));
        if (!r) return r;
        result = std::move(*r);
        at = start + c * w;
        count = c;
    }
    EvalResult fitted = rebuild_value_for_type(ctx, value_type, std::move(result), frame);
    if (!fitted)
        return fail(fmt::format("READ: file \"{}\" holds a value of another subtype: {}", e->name,
                                fitted.error()));
    e->position = at;
    e->record_rest = 0;
    args[1] = std::move(*fitted);
    if (args.size() > 2 && types.size() > 2) args[2] = Value::of_int(static_cast<int64_t>(count));
    return done();
}

// Writes the record `rec` (count and elements) into a Loaded file of arrays at its position.
void write_record_inside(FileEntry& e, std::string_view rec) {
    const FileLayout layout = layout_of(e);
    const uint64_t w = layout.width;
    std::vector<ArrayRecord> records = complete_array_records(layout, e.content);
    std::string out(e.content, 0, std::min<uint64_t>(e.position, e.content.size()));
    uint64_t resume = e.content.size();  // where the kept records after the new one start
    for (const ArrayRecord& r : records) {
        const uint64_t end = r.start + 4 + r.count * w;
        if (e.record_rest != 0 && r.start < e.position && e.position < end) {
            // The cut record keeps the elements before the position.
            const uint64_t kept = r.count - e.record_rest;
            for (int i = 3; i >= 0; --i)
                out[r.start + 3 - i] = static_cast<char>((kept >> (8 * i)) & 0xff);
            resume = end;
            break;
        }
        if (r.start == e.position) {
            resume = end;  // the record at the position is replaced
            break;
        }
    }
    out.append(rec);
    const uint64_t new_position = out.size();
    if (resume < e.content.size()) out.append(e.content, resume, std::string::npos);
    e.content = std::move(out);
    e.position = new_position;
    e.record_rest = 0;
    e.dirty = true;
}

EvalResult call_write(ExecCtx& ctx, std::span<Value> args, std::span<const TypeId> types) {
    const sema::Db& db = db_of(ctx);
    FileEntry* e = file_entry(ctx.interp, args[0]);
    if (!e) return fail(std::string(kNotAFile));
    const uint64_t index = static_cast<uint64_t>(as_int(args[0]));
    const Value& value = args[1];
    std::string bytes;
    const auto* d = e->descriptor.get();
    if (d && d->unconstrained) {
        if (!value.is_array()) return fail("WRITE of a value that is not an array to a file of arrays");
        const uint64_t count = value.array().length();
        if (count > kMaxRecordCount)
            return fail(fmt::format(
                "WRITE of an array of {} elements: a file holds at most 4294967295", count));
        put_count(bytes, count);
    }
    auto enc = encode_typed_element(db, types[1], value, bytes);
    if (!enc) return fail(std::move(enc.error()));
    if (d && !d->unconstrained && bytes.size() != d->element_width)
        return fail(fmt::format("WRITE of a value of {} bytes to a file of {} values, which take {}",
                                bytes.size(), d->element_type_name, d->element_width));
    if (d && d->unconstrained && e->state == FileState::Loaded &&
        (e->open_kind == FileOpenKind::ReadWriteMode || e->open_kind == FileOpenKind::WriteMode) &&
        (e->record_rest != 0 || e->position < e->content.size())) {
        write_record_inside(*e, bytes);
        return done();
    }
    auto r = write_file_bytes(ctx.kernel, ctx.interp, index, bytes);
    if (!r) return fail(std::move(r.error()));
    return done();
}

// ---------------------------------------------------------------------------------------------
// State, size and position

struct SizePos {
    uint64_t size = 0;
    uint64_t position = 0;
};

// Size and position in values of a layout over `bytes` with the byte position `p`.
SizePos size_and_position(const FileLayout& layout, std::string_view bytes, uint64_t p,
                          uint64_t record_rest) {
    SizePos sp;
    if (!layout.unconstrained) {
        const uint64_t w = layout.width;
        sp.size = bytes.size() < layout.data_offset ? 0 : (bytes.size() - layout.data_offset) / w;
        sp.position = p < layout.data_offset ? 0 : (p - layout.data_offset) / w;
        return sp;
    }
    for (const ArrayRecord& r : complete_array_records(layout, bytes)) {
        sp.size += r.count;
        const uint64_t end = r.start + 4 + r.count * layout.width;
        if (end <= p)
            sp.position += r.count;
        else if (r.start < p && record_rest != 0)
            sp.position += r.count - record_rest;
    }
    return sp;
}

std::string system_error(std::string_view prefix, const FileEntry& e, const platform::Error& err) {
    return fmt::format("{}: file \"{}\": {}", prefix, e.name, err.message);
}

// A typed file being written becomes a Loaded one, with the written bytes in memory.
std::expected<void, std::string> load_written_file(std::string_view prefix, FileEntry& e) {
    if (auto w = write_out_buffer(e); !w) return std::unexpected(system_error(prefix, e, w.error()));
    auto pos = e.writer->position();
    if (!pos) return std::unexpected(system_error(prefix, e, pos.error()));
    auto content = platform::read_file(e.path);
    if (!content) return std::unexpected(system_error(prefix, e, content.error()));
    e.content = std::move(*content);
    e.position = std::min<uint64_t>(*pos, e.content.size());
    e.record_rest = 0;
    e.dirty = false;
    e.writer.reset();
    e.state = FileState::Loaded;
    return {};
}

// Size and position of an entry being written.
std::expected<SizePos, std::string> written_size_position(std::string_view prefix, FileEntry& e) {
    if (auto w = write_out_buffer(e); !w) return std::unexpected(system_error(prefix, e, w.error()));
    auto size = e.writer->size();
    if (!size) return std::unexpected(system_error(prefix, e, size.error()));
    auto pos = e.writer->position();
    if (!pos) return std::unexpected(system_error(prefix, e, pos.error()));
    const FileLayout layout = layout_of(e);
    if (layout.unconstrained) {
        auto content = platform::read_file(e.path);
        if (!content) return std::unexpected(system_error(prefix, e, content.error()));
        return size_and_position(layout, *content, *pos, 0);
    }
    SizePos sp;
    const uint64_t w = layout.width;
    sp.size = *size < layout.data_offset ? 0 : (*size - layout.data_offset) / w;
    sp.position = *pos < layout.data_offset ? 0 : (*pos - layout.data_offset) / w;
    return sp;
}

enum class PosOp : uint8_t { State, Mode, CanSeek, Size, Position, Seek, Rewind, Truncate };

struct PosOpName {
    std::string_view name;
    std::string_view prefix;
    PosOp op;
};
constexpr PosOpName kPosOps[] = {
    {"file_state", "FILE_STATE", PosOp::State},
    {"file_mode", "FILE_MODE", PosOp::Mode},
    {"file_canseek", "FILE_CANSEEK", PosOp::CanSeek},
    {"file_size", "FILE_SIZE", PosOp::Size},
    {"file_position", "FILE_POSITION", PosOp::Position},
    {"file_seek", "FILE_SEEK", PosOp::Seek},
    {"file_rewind", "FILE_REWIND", PosOp::Rewind},
    {"file_truncate", "FILE_TRUNCATE", PosOp::Truncate},
};

// The base an origin argument names: 0, the position or the size.
int64_t origin_base(std::span<Value> args, size_t at, const SizePos& sp) {
    const int64_t origin = args.size() > at ? as_int(args[at]) : 0;
    if (origin == static_cast<int64_t>(FileOriginKind::Current))
        return static_cast<int64_t>(sp.position);
    if (origin == static_cast<int64_t>(FileOriginKind::End)) return static_cast<int64_t>(sp.size);
    return 0;
}

int64_t clamp_add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return a > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

EvalResult position_operation(ExecCtx& ctx, const PosOpName& op, std::span<Value> args) {
    FileEntry* e = args.empty() ? nullptr : file_entry(ctx.interp, args[0]);
    if (!e) return fail(std::string(kNotAFile));
    const std::string_view prefix = op.prefix;
    if (op.op == PosOp::State)
        return Value::of_int(static_cast<int64_t>(e->state == FileState::Closed
                                                      ? FileOpenState::StateClosed
                                                      : FileOpenState::StateOpen));
    if (e->state == FileState::Closed)
        return fail(fmt::format("{}: file \"{}\" is not open", prefix, e->name));
    if (op.op == PosOp::Mode) return Value::of_int(static_cast<int64_t>(e->open_kind));
    if (op.op == PosOp::CanSeek)
        return Value::of_int(e->state == FileState::Writing || e->origin == FileOrigin::Ordinary);
    if (e->state == FileState::StandardOutput)
        return fail(fmt::format("{}: the standard output cannot seek", prefix));
    const bool moves = op.op == PosOp::Seek || op.op == PosOp::Rewind || op.op == PosOp::Truncate;
    if (moves && e->descriptor && e->state == FileState::Writing) {
        if (auto r = load_written_file(prefix, *e); !r) return fail(std::move(r.error()));
    }

    if (e->state == FileState::Loaded) {
        const FileLayout layout = layout_of(*e);
        const SizePos sp = size_and_position(layout, e->content, e->position, e->record_rest);
        switch (op.op) {
            case PosOp::Size: return Value::of_int(static_cast<int64_t>(sp.size));
            case PosOp::Position:
                return Value::of_int(static_cast<int64_t>(sp.position) - origin_base(args, 1, sp));
            case PosOp::Rewind: {
                const ElementOffset o = typed_element_offset(layout, e->content, 0);
                e->position = o.offset;
                e->record_rest = o.record_rest;
                return done();
            }
            case PosOp::Seek: {
                const int64_t target = clamp_add(args.size() > 1 ? as_int(args[1]) : 0,
                                                 origin_base(args, 2, sp));
                if (target < 0 || static_cast<uint64_t>(target) > sp.size)
                    return fail(fmt::format("{}: position {} is outside file \"{}\" (0 to {})",
                                            prefix, target, e->name, sp.size));
                const ElementOffset o =
                    typed_element_offset(layout, e->content, static_cast<uint64_t>(target));
                e->position = o.offset;
                e->record_rest = o.record_rest;
                return done();
            }
            case PosOp::Truncate: {
                if (e->open_kind == FileOpenKind::ReadMode)
                    return fail(fmt::format("{}: file \"{}\" is open for reading only",
                                            prefix, e->name));
                const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(
                    clamp_add(args.size() > 1 ? as_int(args[1]) : 0, origin_base(args, 2, sp)),
                    0));
                if (!layout.unconstrained) {
                    const uint64_t room = UINT64_MAX / layout.width;
                    const uint64_t keep = std::min(size, room - std::min(room, layout.data_offset));
                    e->content.resize(layout.data_offset + keep * layout.width, '\0');
                } else {
                    uint64_t first = 0;
                    uint64_t end = layout.data_offset;
                    bool cut = false;
                    for (const ArrayRecord& r : complete_array_records(layout, e->content)) {
                        if (size <= first) {
                            end = r.start;
                            cut = true;
                            break;
                        }
                        if (size < first + r.count) {
                            const uint64_t kept = size - first;
                            for (int i = 3; i >= 0; --i)
                                e->content[r.start + 3 - i] =
                                    static_cast<char>((kept >> (8 * i)) & 0xff);
                            end = r.start + 4 + kept * layout.width;
                            cut = true;
                            first = size;
                            break;
                        }
                        first += r.count;
                        end = r.start + 4 + r.count * layout.width;
                    }
                    e->content.resize(std::min<uint64_t>(end, e->content.size()));
                    if (!cut && size > first) {
                        const uint64_t missing = std::min<uint64_t>(size - first, kMaxRecordCount);
                        std::string rec;
                        put_count(rec, missing);
                        e->content += rec;
                        e->content.append(missing * layout.width, '\0');
                    }
                }
                e->dirty = true;
                const ElementOffset o =
                    typed_element_offset(layout, e->content, std::min(sp.position, size));
                e->position = o.offset;
                e->record_rest = o.record_rest;
                return done();
            }
            default: break;
        }
        return done();
    }

    // A file being written (TEXT, raw, or a typed file asked for its size or position).
    auto sp = written_size_position(prefix, *e);
    if (!sp) return fail(std::move(sp.error()));
    switch (op.op) {
        case PosOp::Size: return Value::of_int(static_cast<int64_t>(sp->size));
        case PosOp::Position:
            return Value::of_int(static_cast<int64_t>(sp->position) - origin_base(args, 1, *sp));
        case PosOp::Rewind: {
            auto r = e->writer->seek(0);
            if (!r) return fail(system_error(prefix, *e, r.error()));
            return done();
        }
        case PosOp::Seek: {
            const int64_t target =
                clamp_add(args.size() > 1 ? as_int(args[1]) : 0, origin_base(args, 2, *sp));
            if (target < 0 || static_cast<uint64_t>(target) > sp->size)
                return fail(fmt::format(
                    "{}: position {} is outside file \"{}\" (0 to {})", prefix, target,
                    e->name, sp->size));
            auto r = e->writer->seek(static_cast<uint64_t>(target));
            if (!r) return fail(system_error(prefix, *e, r.error()));
            return done();
        }
        case PosOp::Truncate: {
            const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(
                clamp_add(args.size() > 1 ? as_int(args[1]) : 0, origin_base(args, 2, *sp)), 0));
            auto r = e->writer->truncate(size);
            if (!r) return fail(system_error(prefix, *e, r.error()));
            auto s = e->writer->seek(std::min(sp->position, size));
            if (!s) return fail(system_error(prefix, *e, s.error()));
            return done();
        }
        default: break;
    }
    return done();
}

bool first_formal_is_file(const sema::Db& db, std::span<const TypeId> types) {
    return !types.empty() && sema::base_kind(db, types[0]) == TypeKind::File;
}

}  // namespace

std::optional<EvalResult> call_file_operation(ExecCtx& ctx, sema::DeclId callee,
                                              std::string_view name, std::span<Value> args,
                                              std::span<const TypeId> arg_types, Frame& frame) {
    const sema::Db& db = db_of(ctx);
    if (name == "read" || name == "write") {
        if (!first_formal_is_file(db, arg_types) || arg_types.size() < 2 || args.size() < 2)
            return std::nullopt;
        return name == "read" ? call_read(ctx, args, arg_types, frame)
                              : call_write(ctx, args, arg_types);
    }
    if (name == "readline") return call_readline(ctx, args);
    if (name == "writeline" || name == "tee") return call_writeline(ctx, args, name == "tee");
    if (name == "file_open") return call_file_open(ctx, callee, args, arg_types, frame);
    if (name == "file_close") return call_file_close(ctx, args);
    if (name == "flush") return call_flush(ctx, args);
    if (name == "endfile") return call_endfile(ctx, args);
    for (const PosOpName& op : kPosOps)
        if (name == op.name) return position_operation(ctx, op, args);
    return std::nullopt;
}

std::optional<EvalResult> call_file_operation(StdCall& c) {
    return call_file_operation(c.ctx, c.callee, c.name, c.args, c.arg_types, c.frame);
}

}  // namespace vexa::sim
