#pragma once
// A request that drawing code (or a shortcut) records instead of acting, carried out after
// drawing by apply_action.

#include <cstdint>
#include <string>

#include "gui/app/commands.h"
#include "gui/look/settings.h"

namespace vexa::gui {

// A request of the Project tab, by its tag: a path for OpenSource and ShowWaveSetup (resolved), an
// index into the sources for RemoveSource; the last three ask for the File menu's dialogs.
enum class ProjectPanelAction : uint8_t {
    OpenSource = 0,
    RemoveSource = 1,
    AddSources = 2,
    OpenSettings = 3,
    RunProject = 4,
    ShowWaveSetup = 5,
    NewProject = 6,
    OpenProject = 7,
    ImportFileList = 8,
};

struct UiAction {
    enum class Kind : uint8_t { Command, OpenPath, EditRun, OpenSource, OpenProject, Project };
    Kind kind = Kind::Command;
    CommandId id{};      // Command
    std::string path;      // OpenPath, OpenSource, OpenProject, Project (when it carries one)
    Job job;               // EditRun
    uint64_t line = 0, column = 0;  // OpenSource, 1-based
    ProjectPanelAction project_action{};  // Project
    uint64_t index = 0;                   // Project: RemoveSource

    static UiAction command(CommandId id) {
        UiAction a;
        a.id = id;
        return a;
    }
    static UiAction open_path(std::string p) {
        UiAction a;
        a.kind = Kind::OpenPath;
        a.path = std::move(p);
        return a;
    }
    static UiAction open_project(std::string p) {
        UiAction a;
        a.kind = Kind::OpenProject;
        a.path = std::move(p);
        return a;
    }
    static UiAction project(ProjectPanelAction what, std::string p = {}, uint64_t i = 0) {
        UiAction a;
        a.kind = Kind::Project;
        a.project_action = what;
        a.path = std::move(p);
        a.index = i;
        return a;
    }
    static UiAction edit_run(Job j) {
        UiAction a;
        a.kind = Kind::EditRun;
        a.job = std::move(j);
        return a;
    }
};

}  // namespace vexa::gui
