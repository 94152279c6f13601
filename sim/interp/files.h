#pragma once
// File objects. Every file object of a simulation (declared anywhere, and TEXTIO's INPUT and
// OUTPUT) is one entry of the interpreter's open-file table; its run-time value is an Int, the
// entry's index. Entries are only appended, so an index stays valid for the whole run.
//
// Files opened for reading are read whole at the open and then read from memory; files opened
// for writing or appending write through an 8192-byte buffer. The standard output passes each
// completed line to the kernel as a plain message; text without a final line feed is passed on
// when the file is closed and at the end of the run.
//
// Relative file names are taken against the simulation's working folder (`Interp::
// working_folder`, the process's current folder when empty), never by changing the process's.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/open_file.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::kernel {
struct KernelState;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Interp;
struct TypedFileDescriptor;

// Positions of FILE_OPEN_KIND, FILE_OPEN_STATUS, FILE_OPEN_STATE and FILE_ORIGIN_KIND in package
// STANDARD.
enum class FileOpenKind : uint8_t { ReadMode = 0, WriteMode = 1, AppendMode = 2, ReadWriteMode = 3 };
enum class FileOpenStatus : uint8_t { OpenOk = 0, StatusError = 1, NameError = 2, ModeError = 3 };
enum class FileOpenState : uint8_t { StateOpen = 0, StateClosed = 1 };
enum class FileOriginKind : uint8_t { Begin = 0, Current = 1, End = 2 };

inline constexpr size_t kFileWriteBuffer = 8192;

enum class FileState : uint8_t {
    Closed = 0,
    Loaded = 1,          // content in memory: read modes, and typed files repositioned
    StandardOutput = 2,  // lines go to the kernel's report list
    Writing = 3,         // buffered writer on a system file: write and append modes
};

// Where an open file's bytes come from: an ordinary file, or the simulator's own standard
// input or output (which cannot seek, whatever the file's name).
enum class FileOrigin : uint8_t { Ordinary = 0, StandardInput = 1, StandardOutput = 2 };

struct FileEntry {
    std::string name;  // the name of the last successful open; kept after a close
    FileState state = FileState::Closed;
    FileOpenKind open_kind = FileOpenKind::ReadMode;
    FileOrigin origin = FileOrigin::Ordinary;
    std::shared_ptr<const TypedFileDescriptor> descriptor;  // typed files only
    uint64_t data_offset = 0;                               // bytes of the typed-file header
    std::string path;  // the system path the name resolved to at the open

    // Loaded
    std::string content;
    uint64_t position = 0;
    uint64_t record_rest = 0;  // elements of the current array record still to read
    bool dirty = false;        // content must be written back
    // StandardOutput: text after the last line feed
    std::string pending;
    // Writing
    std::optional<platform::WriteFile> writer;
    std::string buffer;
};

struct FileTable {
    std::vector<FileEntry> entries;
    // The type TEXT of std.textio, looked up once (none: not in the design).
    std::optional<std::optional<TypeId>> text_type;

    FileTable() = default;
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    // Writes back what is buffered or changed; errors are dropped.
    ~FileTable();
};

// The interpreter's table, made on first use.
FileTable& file_table(Interp& interp);
// The entry a file object's value names; none when it names none.
FileEntry* file_entry(Interp& interp, const Value& f);

// The result of an open that did not stop the simulation.
struct FileOpenOutcome {
    FileOpenStatus status = FileOpenStatus::OpenOk;
    std::string message;  // why, when not OpenOk
    bool opened() const { return status == FileOpenStatus::OpenOk; }
};

// Opens entry `index` of a file object of type `file_type` under `name` with the kind's
// position `kind`. An error is a failure of the description of a typed file's element type.
std::expected<FileOpenOutcome, std::string> file_open(ExecCtx& ctx, uint64_t index,
                                                      std::string_view name, uint64_t kind,
                                                      TypeId file_type, Frame& frame);
// Closes entry `index` (nothing for an index that names no entry, or a closed entry). Text left
// in the standard output without a final line feed is passed on as a last line.
std::expected<void, std::string> file_close(kernel::KernelState& kernel, Interp& interp,
                                            uint64_t index);
// Writes out the buffer of an entry being written.
std::expected<void, platform::Error> write_out_buffer(FileEntry& e);
// Writes back a changed Loaded entry: "cannot write "{}": {}".
std::expected<void, std::string> flush_file_entry(FileEntry& e);
// Appends or stores `bytes` at the file's current place: "not a file object", "file "{}" is not
// open for writing (LRM 5.5.2)", "cannot write "{}": {}".
std::expected<void, std::string> write_file_bytes(kernel::KernelState& kernel, Interp& interp,
                                                  uint64_t index, std::string_view bytes);

// The value of a file object's declaration `decl`: a new entry, opened at once when the
// declaration has open information ("cannot open file "{}": {}"). The indices made are added to
// `frame.open_files`, which the frame's end closes.
EvalResult open_declared_file(ExecCtx& ctx, sema::DeclId decl, Frame& frame);
// Closes the files a finished frame declared; the first error is the call's.
std::expected<void, std::string> close_frame_files(ExecCtx& ctx, Frame& frame);
// The end of a run: the standard output's text without a final line feed becomes a last line,
// and buffered and changed files are written out. Files stay open. The result holds a
// "cannot write "{}": {}" for each file that could not be written.
std::vector<std::string> finish_run_files(kernel::KernelState& kernel, Interp& interp);

// The file operations by the callee's name: FILE_OPEN, FILE_CLOSE, READ and WRITE on a file
// object, FLUSH, ENDFILE, READLINE, WRITELINE, TEE and the VHDL-2019 state, size and position
// operations. `args` holds one value per formal (out and inout results are written into them),
// `arg_types` the formals' types. None when the call is none of these (READ and WRITE on a
// LINE, other names).
std::optional<EvalResult> call_file_operation(ExecCtx& ctx, sema::DeclId callee,
                                              std::string_view name, std::span<Value> args,
                                              std::span<const TypeId> arg_types, Frame& frame);

}  // namespace vexa::sim
