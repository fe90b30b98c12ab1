#include "platform/memory.hpp"

#include <malloc.h>

#include <cstddef>
#include <cstdlib>

namespace mirefold::platform {

void release_free_memory()
{
    malloc_trim(0);
}

void share_one_heap_among_threads()
{
    mallopt(M_ARENA_MAX, 1);
}

void take_middle_sized_blocks_from_the_heap()
{
    // Freeing a block the allocator mapped apart raises the size from which it maps blocks apart to
    // that block's (and the size of free space it keeps at the heap's end to twice that); a window
    // at rest on a 200,000-word book has already come to about this. Setting the sizes by hand
    // would instead fix them there for good. The block is stored through a volatile so the pair is
    // not left out.
    constexpr std::size_t MIDDLE_SIZED_BLOCKS = std::size_t { 4 } << 20;
    void* volatile block = std::malloc(MIDDLE_SIZED_BLOCKS);
    std::free(block);
}

}
