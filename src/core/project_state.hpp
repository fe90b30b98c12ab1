#pragma once

// Whether a project is known to be settled between commands.

namespace mirefold::core {

// What is known of a project kept between commands. `Settled`: it passed validation and went
// through a command's anchor pass (any project a command gave back, changed or not), so the pass
// leaves the files the next command does not touch as they are. Anything else is `Unchecked`.
enum class ProjectState : bool { Unchecked, Settled };

}
