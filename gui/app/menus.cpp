#include "gui/app/menus.h"

namespace vexa::gui {

namespace {

using C = CommandId;

MenuEntry item(CommandId id, bool enabled = true) {
    return {MenuEntry::Kind::Item, id, enabled};
}
MenuEntry sep() {
    return {MenuEntry::Kind::Separator, {}, true};
}

}  // namespace

std::vector<MenuEntry> menu_entries(size_t index, const MenuBarState& s) {
    const bool w = s.wave_open, p = s.project_open, d = s.document_open;
    switch (index) {
        case 0:
            return {item(C::OpenWaveform),
                    item(C::ReloadWaveform, w),
                    sep(),
                    item(C::NewProject),
                    item(C::OpenProject),
                    item(C::ImportFileList),
                    item(C::ProjectSettings, p),
                    item(C::SaveProject, p),
                    item(C::CloseProject, p),
                    sep(),
                    item(C::OpenWaveSetup, w),
                    item(C::SaveWaveSetup, w),
                    item(C::SaveImage, w),
                    sep(),
                    item(C::OpenFileInEditor),
                    item(C::SaveFile, d),
                    item(C::SaveAllFiles, d),
                    item(C::CloseFile, d),
                    sep(),
                    item(C::OpenDemoWaveform),
                    item(C::OpenStressWaveform),
                    item(C::SimulateVhdlDemo),
                    sep(),
                    item(C::Quit)};
        case 1:
            return {item(C::FindInFile, d),
                    item(C::ReplaceInFile, d),
                    item(C::FindNext, d),
                    item(C::FindPrevious, d),
                    item(C::FindInFiles),
                    sep(),
                    item(C::GoToLine, d),
                    item(C::ToggleLineComment, d),
                    item(C::AddSelectionToNextMatch, d),
                    item(C::FoldAll, d),
                    item(C::UnfoldAll, d)};
        case 2:
            return {item(C::ShowAllCommands),
                    sep(),
                    item(C::ToggleHierarchy),
                    item(C::ToggleTerminal),
                    item(C::ShowProblems),
                    item(C::ToggleMinimap),
                    item(C::SplitEditorRight, d),
                    item(C::SplitEditorDown, d),
                    item(C::CloseEditorPane, d),
                    item(C::ToggleProject),
                    item(C::ResetLayout),
                    item(C::BringWindowsBack),
                    sep(),
                    item(C::ZoomToFit, w),
                    item(C::ZoomIn, w),
                    item(C::ZoomOut, w),
                    sep(),
                    MenuEntry{MenuEntry::Kind::ThemeSubmenu, {}, true}};
        case 3: {
            bool run = s.run_phase.has_value();
            RunPhase ph = s.run_phase.value_or(RunPhase::Finished);
            bool idle = !run || !s.run_busy;
            return {item(C::RunSimulation),
                    sep(),
                    item(C::RunContinue, idle),
                    item(C::Pause, run && ph == RunPhase::Running),
                    item(C::RunForStep, idle),
                    item(C::Restart, !run || ph != RunPhase::Analyzing),
                    item(C::Stop, run && ph != RunPhase::Finished),
                    sep(),
                    item(C::ClearTerminal)};
        }
        case 4:
            return {item(C::FilterSignals, w),
                    item(C::AddScopeSignals, w),
                    item(C::InsertDivider, w),
                    item(C::AddExpression, w),
                    sep(),
                    item(C::CursorPrevChange, w),
                    item(C::CursorNextChange, w),
                    item(C::FindValue, w),
                    item(C::FindNextValue, w),
                    item(C::FindPrevValue, w),
                    sep(),
                    item(C::AddMarker, w),
                    item(C::CursorPrevMarker, w),
                    item(C::CursorNextMarker, w),
                    item(C::ClearMarkers, w),
                    sep(),
                    item(C::WhyThisValue, w),
                    item(C::ShowDataflow, w),
                    item(C::ShowDeltaCycles, w),
                    sep(),
                    item(C::RemoveSelectedSignal, w),
                    item(C::RemoveAllSignals, w)};
        case 5:
            return {item(C::KeyboardShortcuts), item(C::Licenses), sep(), item(C::About)};
        default:
            return {};
    }
}

}  // namespace vexa::gui
