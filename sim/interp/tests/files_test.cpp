// The open-file table and the typed-file format: descriptions and fingerprints, headers and
// their checks, element encoding, the standard output's lines, READ and WRITE on file objects
// and the position operations.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/interp/files.h"
#include "sim/interp/tests/eval_fixture.h"
#include "sim/interp/typed_file.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTypes = R"(
package tp is
  type int_file is file of integer;
  type real_file is file of real;
  subtype small is integer range 0 to 9;
  type small_file is file of small;
  type small_vec is array (natural range <>) of small;
  type small_vec_file is file of small_vec;
  type rec is record a : integer; b : real; end record;
  type rec_file is file of rec;
  type REC2 is record A : integer; B : real; end record;
  type rec2_file is file of REC2;
  type rec3 is record b : real; a : integer; end record;
  type rec3_file is file of rec3;
  subtype bv8 is bit_vector(7 downto 0);
  type bv8_file is file of bv8;
  type iv_file is file of integer_vector;
  type bool_file is file of boolean;
  type ch_file is file of character;
  type phys is range 0 to 1000000 units fs; ps = 1000 fs; ns = 1000 ps; end units;
  type phys_file is file of phys;
end package;
entity t is end entity;
architecture a of t is begin
end architecture;
)";

class FilesTest : public EvalFixture {
protected:
    void SetUp() override {
        analyse(kTypes);
        dir_ = fs::temp_directory_path() / ("vexa-files-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        interp_->working_folder = dir_.string();
        frame_ = std::make_unique<Frame>(scratch_frame(*interp_, scope_));
    }
    void TearDown() override {
        interp_ = {};  // writes back what is open
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    TypeId type(std::string_view name) {
        auto lib = sema::find_library(db(), *db().symbols.lookup("work"));
        const sema::DeclId unit = db().libraries[*lib].units.at(*db().symbols.lookup("tp"));
        const sema::RegionId r = db().decls[unit].as<sema::PackageData>().region;
        for (sema::DeclId d : db().regions[r].lookup(*db().symbols.lookup(name))) {
            if (auto* t = db().decls[d].get_if<sema::TypeDeclData>()) return t->type;
            if (auto* s = db().decls[d].get_if<sema::SubtypeData>()) return s->type;
        }
        ADD_FAILURE() << "no type " << name;
        return {};
    }
    TypeId element(TypeId file_type) {
        return db().types[sema::base_type(db(), file_type)].as<sema::FileDef>().designated;
    }

    uint64_t new_entry() {
        FileTable& t = file_table(*interp_);
        t.entries.emplace_back();
        return t.entries.size() - 1;
    }
    FileEntry& entry(uint64_t i) { return file_table(*interp_).entries[i]; }

    FileOpenOutcome open(uint64_t i, std::string_view name, FileOpenKind kind,
                         std::string_view file_type) {
        ExecCtx c = ctx();
        auto r = file_open(c, i, name, static_cast<uint64_t>(kind), type(file_type), *frame_);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
        return r ? *r : FileOpenOutcome{FileOpenStatus::ModeError, r.error()};
    }
    void close(uint64_t i) {
        auto r = file_close(kernel_, *interp_, i);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    }

    // A file operation on a file of `file_type` with the value's type `value_type`.
    EvalResult call(std::string_view name, std::vector<Value>& args, std::vector<TypeId> types) {
        ExecCtx c = ctx();
        auto r = call_file_operation(c, sema::DeclId(), name, args, types, *frame_);
        EXPECT_TRUE(r.has_value()) << name << " is a file operation";
        return r ? *r : EvalResult(Value());
    }
    EvalResult write(uint64_t f, std::string_view file_type, Value v) {
        std::vector<Value> args{Value::of_int(static_cast<int64_t>(f)), std::move(v)};
        const TypeId ft = type(file_type);
        return call("write", args, {ft, element(ft)});
    }
    // READ (F, VALUE [, LENGTH]) with VALUE starting as `templ`; the value read, or the error.
    EvalResult read(uint64_t f, std::string_view file_type, Value templ, TypeId value_type,
                    std::optional<int64_t>* length = nullptr) {
        std::vector<Value> args{Value::of_int(static_cast<int64_t>(f)), std::move(templ)};
        const TypeId ft = type(file_type);
        std::vector<TypeId> types{ft, value_type};
        if (length) {
            args.push_back(Value::of_int(0));
            types.push_back(*db().standard_types.natural);
        }
        EvalResult r = call("read", args, types);
        if (!r) return r;
        if (length) *length = args[2].int_value();
        return args[1];
    }
    int64_t query(std::string_view name, uint64_t f, std::vector<Value> more = {}) {
        std::vector<Value> args{Value::of_int(static_cast<int64_t>(f))};
        for (Value& v : more) args.push_back(std::move(v));
        std::vector<TypeId> types(args.size(), type("int_file"));
        EvalResult r = call(name, args, types);
        EXPECT_TRUE(r.has_value()) << name << ": " << (r ? "" : r.error());
        return r && r->is_int() ? r->int_value() : -999;
    }
    std::string call_error(std::string_view name, uint64_t f, std::vector<Value> more = {}) {
        std::vector<Value> args{Value::of_int(static_cast<int64_t>(f))};
        for (Value& v : more) args.push_back(std::move(v));
        std::vector<TypeId> types(args.size(), type("int_file"));
        EvalResult r = call(name, args, types);
        return r ? std::string("no error") : r.error();
    }

    std::string file_bytes(std::string_view name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put_file(std::string_view name, std::string_view bytes) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const kernel::ReportEntry& e : kernel_.reports) out.push_back(e.message);
        return out;
    }

    fs::path dir_;
};

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) out += fmt::format("{}{:02X}", out.empty() ? "" : " ", c);
    return out;
}

Value ints(std::initializer_list<int64_t> xs) {
    std::vector<Value> v;
    for (int64_t x : xs) v.push_back(Value::of_int(x));
    return array_from_values(std::move(v), 0, Dir::To);
}

TEST(TypedFileFormat, FingerprintsOfDescriptions) {
    struct Row {
        std::string_view text;
        uint64_t fingerprint;
    };
    for (const Row& r : {Row{"i", 0xAF63E44C8601FA24ull}, Row{"r", 0xAF63EF4C86020CD5ull},
                         Row{"e(false,true)", 0x5D40477A0A3AD284ull},
                         Row{"a*(i)", 0x09091FD7D87FF844ull}})
        EXPECT_EQ(fnv1a64(r.text), r.fingerprint) << r.text;
}

TEST(TypedFileFormat, CanonicalNames) {
    EXPECT_EQ(canonical_name_text("Red"), "red");
    EXPECT_EQ(canonical_name_text("'A'"), "'A'");
    EXPECT_EQ(canonical_name_text("\\Ext ID\\"), "\\Ext ID\\");
}

TEST_F(FilesTest, DescriptionsOfElementTypes) {
    struct Row {
        std::string_view file_type;
        std::string_view text;
        uint64_t width;
        bool unconstrained;
        std::string_view element_name;
    };
    const Row rows[] = {
        {"int_file", "i", 8, false, "INTEGER"},
        {"real_file", "r", 8, false, "REAL"},
        {"small_file", "i", 8, false, "SMALL"},
        {"bool_file", "e(false,true)", 1, false, "BOOLEAN"},
        {"rec_file", "{a:i,b:r}", 16, false, "REC"},
        {"rec2_file", "{a:i,b:r}", 16, false, "REC2"},
        {"rec3_file", "{b:r,a:i}", 16, false, "REC3"},
        {"bv8_file", "a8(e('0','1'))", 8, false, "BV8"},
        {"iv_file", "a*(i)", 8, true, "INTEGER_VECTOR"},
        {"small_vec_file", "a*(i)", 8, true, "SMALL_VEC"},
        {"phys_file", "p(fs)", 8, false, "PHYS"},
    };
    for (const Row& r : rows) {
        ExecCtx c = ctx();
        const TypeId ft = type(r.file_type);
        auto d = build_typed_descriptor(c, ft, element(ft), *frame_);
        ASSERT_TRUE(d.has_value()) << r.file_type << ": " << d.error();
        EXPECT_EQ(d->fingerprint, fnv1a64(r.text)) << r.file_type;
        EXPECT_EQ(d->element_width, r.width) << r.file_type;
        EXPECT_EQ(d->unconstrained, r.unconstrained) << r.file_type;
        EXPECT_EQ(d->element_type_name, r.element_name) << r.file_type;
    }
}

TEST_F(FilesTest, IntegerFileHoldsHeaderAndBigEndianValues) {
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "ints.bin", FileOpenKind::WriteMode, "int_file").opened());
    EXPECT_EQ(entry(f).data_offset, 27u);
    ASSERT_TRUE(write(f, "int_file", Value::of_int(1)));
    ASSERT_TRUE(write(f, "int_file", Value::of_int(-1)));
    close(f);
    EXPECT_EQ(hex(file_bytes("ints.bin")),
              "56 45 58 41 2D 54 46 00 00 01 AF 63 E4 4C 86 01 FA 24 00 07 49 4E 54 45 47 45 52 "
              "00 00 00 00 00 00 00 01 FF FF FF FF FF FF FF FF");

    ASSERT_TRUE(open(f, "ints.bin", FileOpenKind::ReadMode, "int_file").opened());
    EXPECT_EQ(entry(f).data_offset, 27u);
    EXPECT_EQ(query("file_size", f), 2);
    auto a = read(f, "int_file", Value::of_int(0), *db().standard_types.integer);
    auto b = read(f, "int_file", Value::of_int(0), *db().standard_types.integer);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->int_value(), 1);
    EXPECT_EQ(b->int_value(), -1);
    EXPECT_EQ(query("endfile", f), 1);
    EXPECT_EQ(read(f, "int_file", Value::of_int(0), *db().standard_types.integer).error(),
              "READ past the end of file \"ints.bin\": ENDFILE tells when it is "
              "reached");
}

TEST_F(FilesTest, HeaderChecks) {
    ExecCtx c = ctx();
    const TypeId ft = type("int_file");
    auto d = build_typed_descriptor(c, ft, element(ft), *frame_);
    ASSERT_TRUE(d);
    const std::string good = typed_file_header_bytes(*d);
    std::string v2 = good.substr(0, 12);
    v2[9] = 2;
    std::string long_name = good.substr(0, 18) + std::string("\x00\x1e", 2) + "INTEG";
    struct Row {
        std::string bytes;
        std::string_view starts;
    };
    const Row rows[] = {
        {good.substr(0, 9), "it is not a typed file of Vexara"},
        {"plain text file", "it is not a typed file of Vexara"},
        {v2, "it is in version 2 of Vexara's typed-file format, and this version of Vexara reads "
             "version 1."},
        {long_name, "it ends inside its header: it was cut short. Write it again"},
    };
    for (const Row& r : rows) {
        auto h = check_typed_file_header(*d, r.bytes);
        ASSERT_FALSE(h.has_value()) << r.starts;
        EXPECT_EQ(h.error().substr(0, r.starts.size()), r.starts);
    }
    auto ok = check_typed_file_header(*d, good);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, 27u);
}

TEST_F(FilesTest, OpeningAFileOfAnotherTypeSaysWhy) {
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "reals.bin", FileOpenKind::WriteMode, "real_file").opened());
    close(f);
    FileOpenOutcome o = open(f, "reals.bin", FileOpenKind::ReadMode, "int_file");
    EXPECT_EQ(o.status, FileOpenStatus::NameError);
    EXPECT_EQ(o.message,
              "it holds values of type REAL, not INTEGER (the element type of INT_FILE). Read it "
              "with a file type of the element type it was written with, or write it again with "
              "this one");
    EXPECT_EQ(entry(f).state, FileState::Closed);
    // A subtype of INTEGER under another name has the same fingerprint.
    ASSERT_TRUE(open(f, "small.bin", FileOpenKind::WriteMode, "small_file").opened());
    close(f);
    EXPECT_TRUE(open(f, "small.bin", FileOpenKind::ReadMode, "int_file").opened());
}

// A buffered write that fails when the file is closed or the run ends is an error, and the file
// is closed all the same.
TEST_F(FilesTest, WritesThatFailAtTheCloseOrTheEndAreErrors) {
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "/dev/full", FileOpenKind::WriteMode, "ch_file").opened());
    ASSERT_TRUE(write_file_bytes(kernel_, *interp_, f, "abc").has_value());
    auto closed = file_close(kernel_, *interp_, f);
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error(), "cannot write \"/dev/full\": No space left on device");
    EXPECT_EQ(entry(f).state, FileState::Closed);
    ASSERT_TRUE(open(f, "/dev/full", FileOpenKind::WriteMode, "ch_file").opened());
    ASSERT_TRUE(write_file_bytes(kernel_, *interp_, f, "abc").has_value());
    EXPECT_EQ(finish_run_files(kernel_, *interp_),
              (std::vector<std::string>{"cannot write \"/dev/full\": No space left on device"}));
}

TEST_F(FilesTest, ANameWithANulIsANameError) {
    const uint64_t f = new_entry();
    const std::string name("a\0b.txt", 7);
    for (FileOpenKind kind : {FileOpenKind::ReadMode, FileOpenKind::WriteMode,
                              FileOpenKind::AppendMode}) {
        FileOpenOutcome o = open(f, name, kind, "ch_file");
        EXPECT_EQ(o.status, FileOpenStatus::NameError);
        EXPECT_EQ(o.message, "its name holds a NUL character");
    }
    EXPECT_FALSE(fs::exists(dir_ / "a"));
}

TEST_F(FilesTest, OpenOutcomes) {
    const uint64_t f = new_entry();
    FileOpenOutcome missing = open(f, "no/such/file.txt", FileOpenKind::ReadMode, "int_file");
    EXPECT_EQ(missing.status, FileOpenStatus::NameError);
    EXPECT_EQ(missing.message, "it does not exist or cannot be created");
    EXPECT_EQ(open(f, "x.txt", FileOpenKind::ReadWriteMode, "ch_file").status,
              FileOpenStatus::NameError);
    FileOpenOutcome std_out = open(f, "STD_OUTPUT", FileOpenKind::WriteMode, "int_file");
    EXPECT_EQ(std_out.status, FileOpenStatus::NameError);
    EXPECT_EQ(std_out.message,
              "STD_OUTPUT is the simulator's standard input or output, which holds text, not "
              "values of type INTEGER; open a file by its name");
    ASSERT_TRUE(open(f, "a.bin", FileOpenKind::WriteMode, "int_file").opened());
    FileOpenOutcome again = open(f, "b.bin", FileOpenKind::WriteMode, "int_file");
    EXPECT_EQ(again.status, FileOpenStatus::StatusError);
    EXPECT_EQ(again.message, "it is already open");
    EXPECT_EQ(entry(f).name, "a.bin");
    close(f);
    close(f);  // closing a closed file changes nothing
    EXPECT_TRUE(open(f, "b.bin", FileOpenKind::AppendMode, "int_file").opened());
}

TEST_F(FilesTest, ReadWriteModeOfAnEmptyTypedFileLeavesItsHeader) {
    put_file("empty.bin", "");
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "empty.bin", FileOpenKind::ReadWriteMode, "int_file").opened());
    close(f);
    EXPECT_EQ(file_bytes("empty.bin").size(), 27u);
}

TEST_F(FilesTest, AppendModeKeepsOneHeader) {
    const uint64_t f = new_entry();
    for (int64_t v : {5, 6}) {
        ASSERT_TRUE(open(f, "app.bin", FileOpenKind::AppendMode, "int_file").opened());
        ASSERT_TRUE(write(f, "int_file", Value::of_int(v)));
        close(f);
    }
    EXPECT_EQ(file_bytes("app.bin").size(), 27u + 16u);
}

TEST_F(FilesTest, StandardOutputPassesOnCompletedLines) {
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "STD_OUTPUT", FileOpenKind::WriteMode, "ch_file").opened());
    auto put = [&](std::string_view s) {
        ASSERT_TRUE(write_file_bytes(kernel_, *interp_, f, s).has_value());
    };
    put("ab");
    EXPECT_TRUE(messages().empty());
    put("c\nx\r\r\nte");
    put("xt");
    EXPECT_EQ(messages(), (std::vector<std::string>{"abc", "x"}));
    // The fault to avoid: text without a final line feed vanished at the close.
    close(f);
    EXPECT_EQ(messages(), (std::vector<std::string>{"abc", "x", "text"}));
    // And at the end of the run.
    ASSERT_TRUE(open(f, "STD_OUTPUT", FileOpenKind::WriteMode, "ch_file").opened());
    put("last");
    finish_run_files(kernel_, *interp_);
    EXPECT_EQ(messages().back(), "last");
}

TEST_F(FilesTest, CanSeekFollowsTheOriginNotTheName) {
    put_file("STD_data.txt", "abc");
    const uint64_t a = new_entry(), b = new_entry(), c = new_entry();
    ASSERT_TRUE(open(a, "STD_data.txt", FileOpenKind::ReadMode, "ch_file").opened());
    ASSERT_TRUE(open(b, "STD_INPUT", FileOpenKind::ReadMode, "ch_file").opened());
    ASSERT_TRUE(open(c, "STD_OUTPUT", FileOpenKind::WriteMode, "ch_file").opened());
    EXPECT_EQ(query("file_canseek", a), 1);
    EXPECT_EQ(query("file_canseek", b), 0);
    EXPECT_EQ(query("file_canseek", c), 0);
    EXPECT_EQ(query("endfile", b), 1);
    EXPECT_EQ(query("file_size", a), 3);
    EXPECT_EQ(call_error("file_size", c), "FILE_SIZE: the standard output cannot seek");
}

TEST_F(FilesTest, StateAndModeOfAFileNeverOpened) {
    const uint64_t f = new_entry();
    EXPECT_EQ(query("file_state", f), static_cast<int64_t>(FileOpenState::StateClosed));
    EXPECT_EQ(call_error("file_mode", f), "FILE_MODE: file \"\" is not open");
    EXPECT_EQ(call_error("file_state", 99), "not a file object");
}

TEST_F(FilesTest, RecordsAndArraysRoundTrip) {
    const uint64_t f = new_entry();
    const Value r1 = Value::record({Value::of_int(-7), Value::of_real(2.5)});
    const Value bits = array_from_bytes({1, 0, 1, 1, 0, 0, 1, 0}, 7, Dir::Downto);
    ASSERT_TRUE(open(f, "recs.bin", FileOpenKind::WriteMode, "rec_file").opened());
    ASSERT_TRUE(write(f, "rec_file", r1));
    close(f);
    ASSERT_TRUE(open(f, "recs.bin", FileOpenKind::ReadMode, "rec_file").opened());
    auto got = read(f, "rec_file", Value::record({Value::of_int(0), Value::of_real(0)}),
                    type("rec"));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->fields()[0].int_value(), -7);
    EXPECT_EQ(got->fields()[1].real_value(), 2.5);
    close(f);

    ASSERT_TRUE(open(f, "bits.bin", FileOpenKind::WriteMode, "bv8_file").opened());
    ASSERT_TRUE(write(f, "bv8_file", bits));
    close(f);
    EXPECT_EQ(file_bytes("bits.bin").substr(file_bytes("bits.bin").size() - 8),
              std::string("\1\0\1\1\0\0\1\0", 8));
    ASSERT_TRUE(open(f, "bits.bin", FileOpenKind::ReadMode, "bv8_file").opened());
    auto back = read(f, "bv8_file", array_from_bytes(std::vector<uint8_t>(8, 0), 7, Dir::Downto),
                     type("bv8"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(value_eq(*back, bits));
}

TEST_F(FilesTest, ArraysOfAnyLengthAndTheirPositions) {
    const uint64_t f = new_entry();
    const TypeId iv = element(type("iv_file"));
    ASSERT_TRUE(open(f, "iv.bin", FileOpenKind::WriteMode, "iv_file").opened());
    ASSERT_TRUE(write(f, "iv_file", ints({1, 2, 3})));
    ASSERT_TRUE(write(f, "iv_file", ints({4, 5})));
    EXPECT_EQ(query("file_size", f), 5);
    close(f);

    ASSERT_TRUE(open(f, "iv.bin", FileOpenKind::ReadMode, "iv_file").opened());
    EXPECT_EQ(read(f, "iv_file", ints({0, 0}), iv).error(),
              "READ: the value read from file \"iv.bin\" has 3 elements, and VALUE 2: READ (F, "
              "VALUE, LENGTH) reads values of any length");
    std::optional<int64_t> length;
    auto first = read(f, "iv_file", ints({0, 0}), iv, &length);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(length, 3);
    EXPECT_TRUE(value_eq(*first, ints({1, 2})));
    auto second = read(f, "iv_file", ints({0, 0}), iv);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(value_eq(*second, ints({4, 5})));

    EXPECT_EQ(query("file_size", f), 5);
    ASSERT_EQ(call_error("file_seek", f, {Value::of_int(4)}), "no error");
    EXPECT_EQ(entry(f).record_rest, 1u);
    EXPECT_EQ(query("file_position", f), 4);
    EXPECT_EQ(query("endfile", f), 0);
    EXPECT_EQ(query("file_position", f, {Value::of_int(2)}), -1);  // from the end
    EXPECT_EQ(call_error("file_seek", f, {Value::of_int(6)}),
              "FILE_SEEK: position 6 is outside file \"iv.bin\" (0 to 5)");
    EXPECT_EQ(call_error("file_truncate", f, {Value::of_int(4)}),
              "FILE_TRUNCATE: file \"iv.bin\" is open for reading only");
    close(f);

    ASSERT_TRUE(open(f, "iv.bin", FileOpenKind::ReadWriteMode, "iv_file").opened());
    ASSERT_EQ(call_error("file_truncate", f, {Value::of_int(4)}), "no error");
    EXPECT_EQ(query("file_size", f), 4);
    close(f);
    const std::string bytes = file_bytes("iv.bin");
    // A 34-byte header (INTEGER_VECTOR), the record of 3 and the second cut to 1 element.
    ASSERT_EQ(bytes.size(), 34u + 4 + 24 + 4 + 8) << hex(bytes);
    EXPECT_EQ(hex(bytes.substr(34 + 4 + 24, 4)), "00 00 00 01");
}

TEST_F(FilesTest, ReadingAValueOutsideTheSubtype) {
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "v.bin", FileOpenKind::WriteMode, "int_file").opened());
    ASSERT_TRUE(write(f, "int_file", Value::of_int(42)));
    close(f);
    ASSERT_TRUE(open(f, "v.bin", FileOpenKind::ReadMode, "small_file").opened());
    auto r = read(f, "small_file", Value::of_int(0), type("small"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "READ: file \"v.bin\" holds a value of another subtype: value 42 is out of the range "
              "of subtype SMALL (0 to 9)");
    EXPECT_EQ(entry(f).position, 27u);  // a failing READ does not move
}

TEST_F(FilesTest, ADamagedEnumerationPosition) {
    ExecCtx c = ctx();
    const TypeId ft = type("bool_file");
    auto d = build_typed_descriptor(c, ft, element(ft), *frame_);
    ASSERT_TRUE(d);
    put_file("b.bin", typed_file_header_bytes(*d) + "\x03");
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "b.bin", FileOpenKind::ReadMode, "bool_file").opened());
    auto r = read(f, "bool_file", Value::of_int(0), *db().standard_types.boolean);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "READ: file \"b.bin\" holds position 3 for a value of type BOOLEAN, which has fewer "
              "literals: the file is damaged. Write it again");
}

TEST_F(FilesTest, WritesToAFileOpenForReadingFail) {
    put_file("r.txt", "abc");
    const uint64_t f = new_entry();
    ASSERT_TRUE(open(f, "r.txt", FileOpenKind::ReadMode, "ch_file").opened());
    EXPECT_EQ(write(f, "ch_file", Value::of_int('x')).error(),
              "file \"r.txt\" is not open for writing");
    EXPECT_EQ(write(99, "ch_file", Value::of_int('x')).error(), "not a file object");
}

TEST(TypedFileFormat, ElementOffsetsInRecordsOfArrays) {
    // Records of 3 and 2 eight-byte elements after a 27-byte header, then a cut record.
    std::string bytes(27, 'h');
    auto rec = [&](uint32_t n) {
        bytes += std::string("\0\0\0", 3) + static_cast<char>(n);
        bytes += std::string(n * 8, 'x');
    };
    rec(3);
    rec(2);
    bytes += std::string("\0\0\0\5", 4) + "xx";
    const FileLayout layout{27, 8, true};
    struct Row {
        uint64_t k, offset, rest;
    };
    for (const Row& r : {Row{0, 27, 0}, Row{1, 27 + 4 + 8, 2}, Row{3, 27 + 28, 0},
                         Row{4, 27 + 28 + 4 + 8, 1}, Row{5, 27 + 28 + 20, 0}, Row{9, 75, 0}}) {
        const ElementOffset o = typed_element_offset(layout, bytes, r.k);
        EXPECT_EQ(o.offset, r.offset) << r.k;
        EXPECT_EQ(o.record_rest, r.rest) << r.k;
    }
    const FileLayout fixed{27, 8, false};
    EXPECT_EQ(typed_element_offset(fixed, bytes, 2).offset, 27u + 16);
    EXPECT_EQ(typed_element_offset(fixed, bytes, UINT64_MAX).offset, bytes.size());
}

}  // namespace
}  // namespace vexa::sim::testing
