#pragma once
// A request that drawing code (or a shortcut) records instead of acting, carried out after
// drawing by apply_action.

#include <cstdint>
#include <string>

#include "gui/app/commands.h"
#include "gui/look/settings.h"

namespace vexa::gui {

struct UiAction {
    enum class Kind : uint8_t { Command, OpenPath, EditRun, OpenSource, OpenProject, Project, TabHome, TabToWindow };
    Kind kind = Kind::Command;
    CommandId id{};      // Command
    std::string path;      // OpenPath, OpenSource, OpenProject, Project (when it carries one)
    Job job;               // EditRun
    uint64_t line = 0, column = 0;  // OpenSource, 1-based
    uint8_t project_action = 0;     // Project
    uint32_t tab = 0, surface = 0;  // TabHome, TabToWindow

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
    static UiAction edit_run(Job j) {
        UiAction a;
        a.kind = Kind::EditRun;
        a.job = std::move(j);
        return a;
    }
};

}  // namespace vexa::gui
