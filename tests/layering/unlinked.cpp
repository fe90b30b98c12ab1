// Must not compile: core does not link the store, so the store's headers are out of its reach.
#include "store/library_store.hpp"
