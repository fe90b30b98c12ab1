#pragma once

// The one order in which names, titles and keys are sorted, and sort keys that follow it.

#include <string>
#include <string_view>

namespace mirefold::core {

// The one order of names, titles and keys wherever they are sorted (export title order, the pattern
// layer's sorts, the keys hashed into finding fingerprints): blanks before punctuation, that before
// digits (compared one by one) and letters; letters by their lower-case form with the accented
// Latin-1 letters folded to their base letter, except ß, æ, ð, ø and þ, which are letters of their
// own; then lower case before upper case. A total order: negative, zero or positive like strcmp.
// Stored review decisions depend on it staying exactly as it is.
int locale_compare(std::string_view a, std::string_view b);

// A key whose plain byte order is locale_compare's order (equal keys for texts it finds equal), for
// sorting many texts by keys made once instead of decoding both texts at every comparison.
std::string locale_order_key(std::string_view text);

}
