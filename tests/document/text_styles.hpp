#pragma once

#include "document/text_unit.hpp"

namespace mirefold::document::test_support {

// A style with only these inline marks.
inline TextStyle marks(InlineMarks m)
{
    TextStyle s;
    s.marks = m;
    return s;
}

}
