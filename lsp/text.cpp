#include "lsp/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "api/project.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "vhdl-syntax/diag.h"

namespace vexa::lsp {

std::string display_path(std::string_view path) { return syntax::utf8_lossy(path); }

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

std::string_view trim_white(std::string_view text) { return api::trim_unicode(text); }

std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> out;
    if (!path.empty() && path.front() == '/') out.push_back(path.substr(0, 1));
    size_t i = 0;
    while (i < path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        if (end > i) out.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

bool path_less(std::string_view a, std::string_view b) {
    std::vector<std::string_view> x = path_components(a);
    std::vector<std::string_view> y = path_components(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

bool same_path(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

std::string join_path(std::string_view folder, std::string_view path) {
    if (folder.empty() || (!path.empty() && path.front() == '/')) return std::string(path);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += path;
    return out;
}

std::optional<std::string> parent_path(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.empty() || path == "/") return std::nullopt;
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    std::string_view head = path.substr(0, slash);
    while (head.size() > 1 && head.back() == '/') head.remove_suffix(1);
    return std::string(head.empty() ? std::string_view("/") : head);
}

std::string_view file_name(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name == ".." ? std::string_view() : name;
}

std::string absolute_path(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    std::optional<std::string> here = platform::current_folder();
    if (!here || here->empty()) return std::string(path);
    if (path.empty()) return *here;
    return join_path(*here, path);
}

std::string strip_base(std::string_view path, std::string_view base) {
    std::vector<std::string_view> b = path_components(base);
    if (b.empty()) return std::string(path);
    std::vector<std::string_view> p = path_components(path);
    if (p.size() <= b.size() || !std::equal(b.begin(), b.end(), p.begin())) return std::string(path);
    std::string out;
    for (size_t i = b.size(); i < p.size(); ++i) {
        if (i > b.size()) out += '/';
        out += p[i];
    }
    return out;
}

std::expected<std::string, std::string> read_text_file(const std::string& path) {
    std::expected<std::string, platform::Error> bytes = platform::read_file(path);
    if (!bytes) return std::unexpected(bytes.error().message);
    if (syntax::utf8_lossy(*bytes) != *bytes) return std::unexpected("stream did not contain valid UTF-8");
    return std::move(*bytes);
}

namespace {

bool write_stream(std::FILE* stream, std::string_view text) {
    if (text.empty()) return true;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
    return std::fflush(stream) == 0;
}

}  // namespace

void Console::out(std::string_view text) {
    if (!write_stream(out_, text)) failed_ = true;
}

void Console::err(std::string_view text) {
    if (!write_stream(err_, text)) failed_ = true;
}

}  // namespace vexa::lsp
