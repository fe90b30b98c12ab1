#include "platform/memory.hpp"

#include <malloc.h>

namespace mirefold::platform {

void release_free_memory()
{
    malloc_trim(0);
}

void share_one_heap_among_threads()
{
    mallopt(M_ARENA_MAX, 1);
}

}
