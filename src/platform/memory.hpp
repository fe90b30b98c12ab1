#pragma once

// Handing the allocator's free memory back to the system, and keeping it from holding more.

namespace mirefold::platform {

// Gives the memory the allocator holds free back to the system, so that a large copy freed after
// a burst of work does not stay with the process as space it never uses again.
void release_free_memory();

// Has every thread allocate from the one heap the window thread uses, from now on; to be called
// before any other thread starts. A heap of its own for each thread that ever allocated keeps
// that thread's freed memory as part-used pages the others never reuse, most of a megabyte at rest
// for a window whose workers come and go; the threads that allocate at once are few and brief.
void share_one_heap_among_threads();

// Has the allocator take blocks of up to a few megabytes from its heap from now on, as it comes to
// by itself once a block that large has been freed; to be called at the start. Until then it maps
// every buffer above 128 KiB apart and hands it back when freed, so the next one is faulted in
// afresh page by page: most of a thousand page faults before the first frame.
void take_middle_sized_blocks_from_the_heap();

}
