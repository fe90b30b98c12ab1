/*
 * Prepares stored recovery copies for display and wraps a chosen copy in the action for saving,
 * restoring or reviewing it. Nothing is carried out here; the actions are returned to the caller.
 */
#include "toolpanel/recovery_copies.hpp"

#include "ui/formats.hpp"

namespace mirefold::toolpanel {

std::vector<const store::RecoveryCopy*> recovery_rows(const std::vector<store::RecoveryCopy>& copies)
{
    std::vector<const store::RecoveryCopy*> rows;
    // Lists the last stored copy first. The rows point into `copies`, so they must be dropped once
    // that vector changes or goes away.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy)
        rows.push_back(&*copy);
    return rows;
}

std::string recovery_copy_detail_line(const store::RecoveryCopy& copy)
{
    std::string line = ui::format_local_datetime(copy.created) + " \xC2\xB7 " + copy.reason;
    if (copy.is_protected)
        line += " \xC2\xB7 protected";
    return line;
}

ToolAction save_copy_action(const store::RecoveryCopy& copy) { return tool_action::ExportRecoveryCopy { copy }; }

ToolAction restore_copy_action(const store::RecoveryCopy& copy) { return tool_action::RestoreRecoveryCopy { copy }; }

ToolAction review_deletion_action(const store::RecoveryCopy& copy) { return tool_action::OpenDialog { copy }; }

}
