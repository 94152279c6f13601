#include "sim/interp/files.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "platform/file.h"
#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/std_env.h"
#include "sim/interp/textio.h"
#include "sim/interp/typed_file.h"
#include "sim/interp/types.h"
#include "sim/text.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::TypeKind;

constexpr std::string_view kStdInput = "STD_INPUT";
constexpr std::string_view kStdOutput = "STD_OUTPUT";
constexpr std::string_view kNotAFile = "not a file object";

std::span<const uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The file name a STRING value gives: its character codes read as UTF-8, invalid sequences
// replaced.
std::string file_name_text(const Value& v) {
    return utf8_lossy_text(value_to_bytes(v));
}

bool read_kind(FileOpenKind k) {
    return k == FileOpenKind::ReadMode || k == FileOpenKind::ReadWriteMode;
}

// ---------------------------------------------------------------------------------------------
// Buffered writing

std::expected<void, std::string> drain_buffer(FileEntry& e) {
    auto r = write_out_buffer(e);
    if (!r) return std::unexpected(fmt::format("cannot write \"{}\": {}", e.name, r.error()));
    return {};
}

std::expected<void, std::string> writer_put(FileEntry& e, std::string_view bytes) {
    if (e.buffer.size() + bytes.size() <= kFileWriteBuffer) {
        if (e.buffer.capacity() < kFileWriteBuffer) e.buffer.reserve(kFileWriteBuffer);
        e.buffer.append(bytes);
        return {};
    }
    if (auto r = drain_buffer(e); !r) return r;
    if (bytes.size() >= kFileWriteBuffer) {
        auto r = e.writer->write_all(as_bytes(bytes));
        if (!r) return std::unexpected(fmt::format("cannot write \"{}\": {}", e.name, r.error()));
        return {};
    }
    e.buffer.append(bytes);
    return {};
}

// The lines of the standard output's pending text that a line feed has ended, cut off.
std::vector<std::string> take_output_lines(FileEntry& e) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t lf = e.pending.find('\n', start);
        if (lf == std::string::npos) break;
        size_t end = lf;
        while (end > start && e.pending[end - 1] == '\r') --end;
        lines.push_back(char_codes_text(std::string_view(e.pending).substr(start, end - start)));
        start = lf + 1;
    }
    e.pending.erase(0, start);
    return lines;
}

// The standard output's text after its last line feed as one more line (none when empty).
void pass_on_unterminated(kernel::KernelState& kernel, FileEntry& e) {
    if (e.state != FileState::StandardOutput || e.pending.empty()) return;
    e.pending.push_back('\n');
    for (std::string& line : take_output_lines(e)) kernel::push_message(kernel, std::move(line));
}

// Writes out a writer's buffer and closes it; a changed Loaded entry is written back.
void release_entry(FileEntry& e) {
    e.state = FileState::Closed;
    e.writer.reset();
    e.buffer = {};
    e.content = {};
    e.pending = {};
    e.position = 0;
    e.record_rest = 0;
    e.dirty = false;
}

// ---------------------------------------------------------------------------------------------
// Classification

std::optional<TypeId> find_text_type(const sema::Db& db) {
    auto std_sym = db.symbols.lookup("std");
    auto textio_sym = db.symbols.lookup("textio");
    auto text_sym = db.symbols.lookup("text");
    if (!std_sym || !textio_sym || !text_sym) return std::nullopt;
    auto lib = sema::find_library(db, *std_sym);
    if (!lib) return std::nullopt;
    const sema::DeclId* unit = db.libraries[*lib].units.get(*textio_sym);
    if (!unit) return std::nullopt;
    const auto* pkg = db.decls[*unit].get_if<sema::PackageData>();
    if (!pkg) return std::nullopt;
    for (sema::DeclId d : db.regions[pkg->region].lookup(*text_sym))
        if (const auto* t = db.decls[d].get_if<sema::TypeDeclData>()) return t->type;
    return std::nullopt;
}

enum class FileClass : uint8_t { Text = 0, Raw = 1, Typed = 2 };

FileClass classify(Interp& interp, TypeId file_type) {
    const sema::Db& db = *interp.db;
    FileTable& table = file_table(interp);
    if (!table.text_type) table.text_type = find_text_type(db);
    const TypeId b = sema::base_type(db, file_type);
    if (*table.text_type && sema::base_type(db, **table.text_type) == b) return FileClass::Text;
    const auto* f = db.types[b].get_if<sema::FileDef>();
    if (f && db.standard_types.character &&
        sema::base_type(db, f->designated) == sema::base_type(db, *db.standard_types.character))
        return FileClass::Raw;
    return FileClass::Typed;
}

TypeId file_element_type(const sema::Db& db, TypeId file_type) {
    const auto* f = db.types[sema::base_type(db, file_type)].get_if<sema::FileDef>();
    VEXA_CHECK(f != nullptr, "a file type");
    return f->designated;
}

FileEntry* entry_at(Interp& interp, uint64_t index) {
    FileTable& t = file_table(interp);
    return index < t.entries.size() ? &t.entries[index] : nullptr;
}

}  // namespace

FileEntry* file_entry(Interp& interp, const Value& f) {
    const int64_t i = as_int(f);
    return i < 0 ? nullptr : entry_at(interp, static_cast<uint64_t>(i));
}

namespace {

std::expected<FileOpenOutcome, std::string> failed(FileOpenStatus s, std::string message) {
    return FileOpenOutcome{s, std::move(message)};
}

constexpr std::string_view kCannotCreate = "it does not exist or cannot be created";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The table

FileTable::~FileTable() {
    for (FileEntry& e : entries) {
        if (e.state == FileState::Writing) (void)drain_buffer(e);
        (void)flush_file_entry(e);
        release_entry(e);
    }
}

std::expected<void, platform::Error> write_out_buffer(FileEntry& e) {
    if (e.buffer.empty() || !e.writer) return {};
    auto r = e.writer->write_all(as_bytes(e.buffer));
    e.buffer.clear();
    return r;
}

FileTable& file_table(Interp& interp) {
    if (!interp.files) interp.files = std::make_unique<FileTable>();
    return *interp.files;
}

std::expected<FileOpenOutcome, std::string> file_open(ExecCtx& ctx, uint64_t index,
                                                      std::string_view name, uint64_t kind_pos,
                                                      TypeId file_type, Frame& frame) {
    Interp& interp = ctx.interp;
    const sema::Db& db = *interp.db;
    std::shared_ptr<TypedFileDescriptor> descriptor;
    if (classify(interp, file_type) == FileClass::Typed) {
        auto d = build_typed_descriptor(ctx, file_type, file_element_type(db, file_type), frame);
        if (!d) return std::unexpected(std::move(d.error()));
        descriptor = std::make_shared<TypedFileDescriptor>(std::move(*d));
    }
    FileEntry* e = entry_at(interp, index);
    if (!e || e->state != FileState::Closed)
        return failed(FileOpenStatus::StatusError, "it is already open");
    // The system would read the name only up to the NUL: another file than the one named.
    if (name.find('\0') != std::string_view::npos)
        return failed(FileOpenStatus::NameError, "its name holds a NUL character");
    const auto kind = static_cast<FileOpenKind>(std::min<uint64_t>(kind_pos, 3));

    FileEntry next;
    next.name = std::string(name);
    next.open_kind = kind;
    next.path = resolve_user_path(interp, next.name);
    if (name == kStdInput || name == kStdOutput) {
        if (descriptor)
            return failed(FileOpenStatus::NameError,
                          fmt::format("{} is the simulator's standard input or output, which "
                                      "holds text, not values of type {}; open a file by its name",
                                      name, descriptor->element_type_name));
        if (name == kStdInput && kind == FileOpenKind::ReadMode) {
            next.state = FileState::Loaded;
            next.origin = FileOrigin::StandardInput;
        } else if (name == kStdOutput && kind != FileOpenKind::ReadMode) {
            next.state = FileState::StandardOutput;
            next.origin = FileOrigin::StandardOutput;
        }
    }
    if (next.state == FileState::Closed) {
        if (read_kind(kind)) {
            auto content = platform::read_file(next.path);
            if (!content) return failed(FileOpenStatus::NameError, std::string(kCannotCreate));
            next.content = std::move(*content);
            if (descriptor) {
                if (next.content.empty() && kind == FileOpenKind::ReadWriteMode) {
                    next.content = typed_file_header_bytes(*descriptor);
                    next.data_offset = next.content.size();
                    next.dirty = true;
                } else if (!next.content.empty()) {
                    auto h = check_typed_file_header(*descriptor, next.content);
                    if (!h) return failed(FileOpenStatus::NameError, std::move(h.error()));
                    next.data_offset = *h;
                }
                next.position = next.data_offset;
            }
            next.state = FileState::Loaded;
        } else {
            bool has_header = false;
            if (descriptor && kind == FileOpenKind::AppendMode) {
                auto existing = platform::read_file(next.path);
                if (existing && !existing->empty()) {
                    auto h = check_typed_file_header(*descriptor, *existing);
                    if (!h) return failed(FileOpenStatus::NameError, std::move(h.error()));
                    next.data_offset = *h;
                    has_header = true;
                }
            }
            auto w = kind == FileOpenKind::AppendMode ? platform::WriteFile::append(next.path)
                                                      : platform::WriteFile::create(next.path);
            if (!w) return failed(FileOpenStatus::NameError, std::string(kCannotCreate));
            next.writer.emplace(std::move(*w));
            next.state = FileState::Writing;
            if (descriptor && !has_header) {
                next.buffer = typed_file_header_bytes(*descriptor);
                next.data_offset = next.buffer.size();
            }
        }
    }
    next.descriptor = std::move(descriptor);
    *e = std::move(next);
    return FileOpenOutcome{};
}

std::expected<void, std::string> flush_file_entry(FileEntry& e) {
    if (e.state != FileState::Loaded || !e.dirty || e.open_kind == FileOpenKind::ReadMode)
        return {};
    auto w = platform::WriteFile::create(e.path);
    if (!w) return std::unexpected(fmt::format("cannot write \"{}\": {}", e.name, w.error()));
    auto r = w->write_all(as_bytes(e.content));
    if (!r) return std::unexpected(fmt::format("cannot write \"{}\": {}", e.name, r.error()));
    e.dirty = false;
    return {};
}

std::expected<void, std::string> file_close(kernel::KernelState& kernel, Interp& interp,
                                            uint64_t index) {
    FileEntry* e = entry_at(interp, index);
    if (!e || e->state == FileState::Closed) return {};
    // The file is closed even when writing it out fails; the failure is the call's error.
    std::expected<void, std::string> r;
    if (e->state == FileState::Writing) r = drain_buffer(*e);
    if (auto f = flush_file_entry(*e); !f && r) r = std::move(f);
    pass_on_unterminated(kernel, *e);
    release_entry(*e);
    return r;
}

std::expected<void, std::string> write_file_bytes(kernel::KernelState& kernel, Interp& interp,
                                                  uint64_t index, std::string_view bytes) {
    FileEntry* e = entry_at(interp, index);
    if (!e) return std::unexpected(std::string(kNotAFile));
    switch (e->state) {
        case FileState::Closed:
            break;
        case FileState::Writing:
            return writer_put(*e, bytes);
        case FileState::Loaded: {
            if (e->open_kind == FileOpenKind::ReadMode) break;
            if (e->open_kind == FileOpenKind::AppendMode) {
                e->position = e->content.size();
                e->record_rest = 0;
            }
            if (e->position > e->content.size()) e->content.resize(e->position, '\0');
            const uint64_t end = e->position + bytes.size();
            if (end > e->content.size()) e->content.resize(end);
            std::copy(bytes.begin(), bytes.end(), e->content.begin() + e->position);
            e->position = end;
            e->dirty = true;
            return {};
        }
        case FileState::StandardOutput: {
            e->pending.append(bytes);
            if (bytes.find('\n') == std::string_view::npos) return {};
            for (std::string& line : take_output_lines(*e))
                kernel::push_message(kernel, std::move(line));
            return {};
        }
    }
    return std::unexpected(
        fmt::format("file \"{}\" is not open for writing", e->name));
}

// ---------------------------------------------------------------------------------------------
// Declared files

namespace {

// `v` with every scalar leaf replaced by the index of a new closed entry.
Value new_file_entries(Interp& interp, const Value& v, Frame& frame) {
    FileTable& t = file_table(interp);
    if (v.is_array()) {
        const Array& a = v.array();
        std::vector<Value> vals;
        vals.reserve(a.length());
        for (uint64_t i = 0; i < a.length(); ++i)
            vals.push_back(new_file_entries(interp, array_get(a, i), frame));
        return array_from_values(std::move(vals), a.left, a.dir);
    }
    if (v.is_record()) {
        std::vector<Value> fields;
        for (const Value& f : v.fields()) fields.push_back(new_file_entries(interp, f, frame));
        return Value::record(std::move(fields));
    }
    const uint64_t index = t.entries.size();
    t.entries.emplace_back();
    frame.open_files.push_back(index);
    return Value::of_int(static_cast<int64_t>(index));
}

}  // namespace

EvalResult open_declared_file(ExecCtx& ctx, sema::DeclId decl, Frame& frame) {
    Interp& interp = ctx.interp;
    const sema::Db& db = *interp.db;
    const auto* obj = db.decls[decl].get_if<sema::ObjectData>();
    if (!obj) return fail(std::string(kNotAFile));
    if (sema::base_kind(db, obj->type) != TypeKind::File) {
        EvalResult d = default_value(ctx, obj->type, frame);
        if (!d) return d;
        return new_file_entries(interp, *d, frame);
    }
    FileTable& t = file_table(interp);
    const uint64_t index = t.entries.size();
    t.entries.emplace_back();
    frame.open_files.push_back(index);
    const sema::FileOpenInfo* info = db.file_open_info.get(decl);
    if (info) {
        uint64_t kind = 0;
        if (info->open_kind) {
            EvalResult k = eval_expr(ctx, *lowered_expr(interp, *info->open_kind), frame);
            if (!k) return k;
            kind = static_cast<uint64_t>(std::max<int64_t>(as_int(*k), 0));
        }
        EvalResult n = eval_expr(ctx, *lowered_expr(interp, info->logical_name), frame);
        if (!n) return n;
        const std::string name = file_name_text(*n);
        auto opened = file_open(ctx, index, name, kind, obj->type, frame);
        if (!opened) return fail(std::move(opened.error()));
        if (!opened->opened()) {
            std::string shown = name;  // a NUL is shown, not written out
            for (size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at))
                shown.replace(at, 1, "\\0");
            return fail(fmt::format("cannot open file \"{}\": {}", shown, opened->message));
        }
    }
    return Value::of_int(static_cast<int64_t>(index));
}

std::expected<void, std::string> close_frame_files(ExecCtx& ctx, Frame& frame) {
    std::expected<void, std::string> first;
    for (uint64_t index : frame.open_files) {
        auto r = file_close(ctx.kernel, ctx.interp, index);
        if (!r && first) first = std::move(r);
    }
    frame.open_files.clear();
    return first;
}

std::vector<std::string> finish_run_files(kernel::KernelState& kernel, Interp& interp) {
    std::vector<std::string> errors;
    if (!interp.files) return errors;
    for (FileEntry& e : interp.files->entries) {
        pass_on_unterminated(kernel, e);
        if (e.state == FileState::Writing)
            if (auto r = drain_buffer(e); !r) errors.push_back(std::move(r.error()));
        if (auto r = flush_file_entry(e); !r) errors.push_back(std::move(r.error()));
    }
    return errors;
}

}  // namespace vexa::sim
