#pragma once

// The Tools panel's list of recovery copies kept on this device.

#include "toolpanel/tool_actions.hpp"
#include "store/recovery_copy.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace mirefold::toolpanel {

inline constexpr std::string_view RECOVERY_COPIES_HINT =
    "Keep an extra recovery point before a big revision. Up to 20 copies are kept on this device. Protected conflicts are never "
    "removed automatically.";

// The copies as the block lists them: newest first, whatever project they belong to.
std::vector<const store::RecoveryCopy*> recovery_rows(const std::vector<store::RecoveryCopy>& copies);

// "5 Mar 2024, 14:07 · Kept before a revision", with " · protected" for a protected copy; a
// creation time that does not read is shown as stored.
std::string recovery_copy_detail_line(const store::RecoveryCopy& copy);

// The three buttons of a row, in their order: "Save copy", "Restore as new project", "Review deletion".
ToolAction save_copy_action(const store::RecoveryCopy& copy);
ToolAction restore_copy_action(const store::RecoveryCopy& copy);
ToolAction review_deletion_action(const store::RecoveryCopy& copy);

}
