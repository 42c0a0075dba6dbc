#pragma once

#include "dictionary/worddata.h"

#include <vector>

namespace drill {

// The words of one drill: full copies of dictionary entries taken when the
// drill starts, in the order collected. A headword may occur more than once.
using DrillList = std::vector<CWordData>;

}  // namespace drill
