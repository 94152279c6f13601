#include "gui/app/menus.h"

namespace vexa::gui {

namespace {

MenuEntry item(CommandId id, bool enabled = true) { return {MenuEntry::Kind::Item, id, enabled}; }
MenuEntry sep() { return {MenuEntry::Kind::Separator, 0, true}; }

}  // namespace

std::vector<MenuEntry> menu_entries(size_t index, const MenuBarState& s) {
    const bool w = s.wave_open, p = s.project_open, d = s.document_open;
    switch (index) {
        case 0:
            return {item(0), item(1, w), sep(), item(8), item(9), item(13), item(12, p), item(10, p), item(11, p),
                    sep(), item(2, w), item(3, w), item(4, w), sep(), item(14), item(15, d), item(16, d),
                    item(17, d), sep(), item(5), item(6), item(7), sep(), item(81)};
        case 1:
            return {item(18, d), item(19, d), item(20, d), item(21, d), item(22), sep(),
                    item(23, d), item(24, d), item(25, d), item(26, d), item(27, d)};
        case 2:
            return {item(41), sep(), item(74), item(39), item(28), item(29), item(30, d), item(31, d),
                    item(32, d), item(75), item(76), item(77), sep(), item(48, w), item(49, w), item(50, w),
                    sep(), MenuEntry{MenuEntry::Kind::ThemeSubmenu, 0, true}};
        case 3: {
            bool run = s.run_phase.has_value();
            SimPhase ph = s.run_phase.value_or(SimPhase::Finished);
            bool idle = !run || !s.run_busy;
            return {item(33), sep(), item(34, idle), item(35, run && ph == SimPhase::Running), item(36, idle),
                    item(37, !run || ph != SimPhase::Analyzing), item(38, run && ph != SimPhase::Finished), sep(),
                    item(40)};
        }
        case 4:
            return {item(42, w), item(43, w), item(46, w), item(47, w), sep(), item(55, w), item(56, w),
                    item(61, w), item(62, w), item(63, w), sep(), item(57, w), item(58, w), item(59, w),
                    item(60, w), sep(), item(64, w), item(65, w), item(66, w), sep(), item(44, w), item(45, w)};
        case 5: return {item(78), item(79), sep(), item(80)};
        default: return {};
    }
}

}  // namespace vexa::gui
