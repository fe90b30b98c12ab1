#include "platform/memory.hpp"

#include <malloc.h>

namespace mirefold::platform {

void release_free_memory()
{
    malloc_trim(0);
}

}
