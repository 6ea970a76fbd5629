// Callables that the component interfaces take by value.
#pragma once

#include <functional>

namespace Korvane {

// A callable of two arguments. An empty one is never called.
template <typename Result, typename First, typename Second>
using TFunction2 = std::function<Result(First, Second)>;

}  // namespace Korvane
