// What each command does in the window with nothing open, one row a command.

#include <gtest/gtest.h>

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>

#include "gui/app/commands.h"
#include "gui/app/gui_app.h"

namespace vexa::gui {
namespace {

struct Effect {
    CommandId id;
    std::optional<FileDialogKind> dialog;      // the file dialog asked for, if any
    std::function<bool(const GuiApp&)> holds;  // the state it must leave, if checked
};

TEST(Commands, EffectsWithNothingOpen) {
    ImGui::CreateContext();
    using C = CommandId;
    using K = FileDialogKind;
    auto theme = [](ThemeChoice t) { return [t](const GuiApp& a) { return a.settings.theme == t; }; };
    auto notice = [](std::string text) {
        return [text](const GuiApp& a) { return a.notice == text; };
    };
    const Effect rows[] = {
        {C::OpenWaveform, K::OpenWaveform, {}},
        // Without a waveform these say what they wait for.
        {C::OpenWaveSetup, {}, notice("Open a waveform before its wave setup.")},
        {C::SaveWaveSetup, {}, notice("There is no wave setup to save: open a waveform first.")},
        {C::SaveImage, {}, notice("There are no waves to save: open a waveform first.")},
        {C::NewProject, K::NewProject, {}},
        {C::OpenProject, K::OpenProject, {}},
        {C::ImportFileList, K::ImportFileList, {}},
        {C::OpenFileInEditor, K::OpenInEditor, {}},
        // The editor's commands ask for a file first.
        {C::SaveFile, {}, notice("Open a file in the editor first (File \u2192 Open file in editor\u2026).")},
        {C::CloseFile, {}, notice("Open a file in the editor first (File \u2192 Open file in editor\u2026).")},
        {C::ToggleLineComment, {}, notice("Open a file in the editor first (File \u2192 Open file in editor\u2026).")},
        {C::AddSelectionToNextMatch, {}, notice("Open a file in the editor first (File \u2192 Open file in editor\u2026).")},
        {C::ProjectSettings, {},
         notice("No project is open: open one (File \u2192 Open project\u2026) or make one (File \u2192 New project\u2026).")},
        {C::ShowAllCommands, {}, [](const GuiApp& a) { return a.palette_open; }},
        {C::KeyboardShortcuts, {}, [](const GuiApp& a) { return a.show_shortcuts; }},
        {C::Licenses, {}, [](const GuiApp& a) { return a.licenses_page == uint8_t{0}; }},
        {C::About, {}, [](const GuiApp& a) { return a.show_about; }},
        {C::ThemeSystem, {}, theme(ThemeChoice::System)},
        {C::ThemeDark, {}, theme(ThemeChoice::Dark)},
        {C::ThemeLight, {}, theme(ThemeChoice::Light)},
        {C::ThemeOneDark, {}, theme(ThemeChoice::OneDark)},
        {C::ThemeDracula, {}, theme(ThemeChoice::Dracula)},
        {C::ThemeNord, {}, theme(ThemeChoice::Nord)},
        {C::ThemeSolarizedLight, {}, theme(ThemeChoice::SolarizedLight)},
    };
    for (const Effect& row : rows) {
        // A fresh window for each row, so that one command's state does not hide another's.
        CreationContext ctx;
        GuiApp app(ctx, StartRequests{}, false);
        app.run_command(row.id);
        const std::string what = std::string(command(row.id).label);
        EXPECT_EQ(app.dialogs.request, row.dialog) << what;
        if (row.holds) EXPECT_TRUE(row.holds(app)) << what;
        if (app.notice) EXPECT_EQ(app.notice->find("not built"), std::string::npos) << what << ": " << *app.notice;
    }
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace vexa::gui
