#include "app/boards.hpp"
