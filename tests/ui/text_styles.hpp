#pragma once

#include "ui/text_unit.hpp"

namespace mirefold::ui::test_support {

// A style with only these inline marks.
inline TextStyle marks(InlineMarks m)
{
    TextStyle s;
    s.marks = m;
    return s;
}

}
