#pragma once

// Blocks too long for a project to store, cut into blocks that fit, for the copy kept of work that
// no save could write.

#include "core/model.hpp"

#include <vector>

namespace mirefold::store {

// The block as blocks of its tag and typography whose HTML each fits the store's limit, every
// character and element kept in order (an element cut in two is written around both parts); the
// first keeps the block's id. The block alone when it fits, or when it cannot be cut to fit.
std::vector<core::Block> split_overlong_block(const core::Block& block);

// Every manuscript file's blocks, those too long for the store cut as split_overlong_block does.
void split_overlong_blocks(core::Project& project);

}
