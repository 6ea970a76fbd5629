// The string of the component interfaces: map keys, factory arguments, error texts.
#pragma once

#include <string>

namespace Korvane {

using flex_string = std::string;

}  // namespace Korvane
