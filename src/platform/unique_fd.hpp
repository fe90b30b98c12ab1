#pragma once

// An open file descriptor that closes itself.

#include "platform/unique_handle.hpp"

namespace mirefold::platform {

// close(2): 0, or -1 with errno set.
int close_descriptor(int fd);

// An open file descriptor, closed when it goes out of scope.
using UniqueFd = UniqueHandle<int, &close_descriptor, -1>;

}
