// Compiles: core links the platform library, so its headers are in reach.
#include "platform/result.hpp"
#include "core/model.hpp"
