#pragma once

// Handing the allocator's free memory back to the system.

namespace mirefold::platform {

// Gives the memory the allocator holds free back to the system, so that a large copy freed after
// a burst of work does not stay with the process as space it never uses again.
void release_free_memory();

}
