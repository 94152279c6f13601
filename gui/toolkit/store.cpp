#include "gui/toolkit/store.h"

#include "gui/state_text.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/folders.h"

namespace vexa::gui {

std::optional<std::map<std::string, std::string>> KeyValueStore::parse(std::string_view text) {
    auto doc = read_state_text(text);
    if (!doc) return std::nullopt;
    auto pairs = st_map_pairs(doc->root);
    if (!pairs) return std::nullopt;
    std::map<std::string, std::string> out;
    for (auto [k, v] : *pairs) {
        auto key = st_as_text(*k);
        auto value = st_as_text(*v);
        if (!key || !value) return std::nullopt;
        out[*key] = *value;
    }
    return out;
}

KeyValueStore KeyValueStore::load(const std::string& path) {
    KeyValueStore s(path);
    auto bytes = platform::read_regular_file(path, uint64_t(1) << 30);
    if (!bytes) return s;
    if (auto m = parse(*bytes))
        for (auto& [k, v] : *m) s.entries_.emplace(k, v);
    return s;
}

std::string KeyValueStore::to_text() const {
    StValue map;
    map.kind = StValue::Kind::Map;
    for (const auto& [k, v] : entries_) {
        map.items.push_back(st_text(k));
        map.items.push_back(st_text(v));
    }
    return write_state_text(map).value_or("{}");
}

std::optional<std::string_view> KeyValueStore::get(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return std::string_view(it->second);
}

void KeyValueStore::set(std::string_view key, std::string text) {
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second == text) return;
    entries_.insert_or_assign(std::string(key), std::move(text));
    dirty_ = true;
}

std::optional<std::string> KeyValueStore::flush() {
    if (path_.empty()) return std::nullopt;
    size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) (void)platform::create_folder(path_.substr(0, slash), true);
    auto ok = platform::write_file_atomic(path_, to_text());
    if (!ok) return ok.error().message;
    dirty_ = false;
    return std::nullopt;
}

std::string default_store_path(const std::optional<std::string>& state_variable) {
    if (state_variable) return *state_variable;
    std::optional<std::string> data = platform::env_value("XDG_DATA_HOME");
    if (!data || data->empty()) {
        std::optional<std::string> home = platform::env_value("HOME");
        data = (home ? *home : std::string(".")) + "/.local/share";
    }
    return *data + "/vexara/vexaw.state";
}

}  // namespace vexa::gui
