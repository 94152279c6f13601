#pragma once
// The key-value store of saved state: one file holding a map from key to text, written whole.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::gui {

class KeyValueStore {
public:
    KeyValueStore() = default;
    explicit KeyValueStore(std::string path) : path_(std::move(path)) {}

    // Reads the file; a missing or unreadable file gives an empty store.
    static KeyValueStore load(const std::string& path);
    // The store's text form and back; parse fails on anything but a map of texts.
    std::string to_text() const;
    static std::optional<std::map<std::string, std::string>> parse(std::string_view text);

    std::optional<std::string_view> get(std::string_view key) const;
    void set(std::string_view key, std::string text);
    bool dirty() const { return dirty_; }
    // Writes the file through a temporary name; the error text on failure.
    std::optional<std::string> flush();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::map<std::string, std::string, std::less<>> entries_;
    bool dirty_ = false;
};

// VEXA_GUI_STATE, else $XDG_DATA_HOME/vexara/vexaw.state (~/.local/share when unset).
std::string default_store_path(const std::optional<std::string>& state_variable);

}  // namespace vexa::gui
