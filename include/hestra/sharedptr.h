// The shared pointer of the component interfaces.
#pragma once

#include <memory>

namespace Korvane::Memory {

// Deletes its object with the last copy, whichever thread drops it. Copies may be made and dropped on any
// thread; one object is not to be changed by two threads at once.
template <typename T>
using TSharedPtr = std::shared_ptr<T>;

}  // namespace Korvane::Memory
