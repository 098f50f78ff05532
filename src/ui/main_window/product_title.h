#pragma once
// The product name of the build's version data becomes the application's title, the name the
// desktop shows for the program, when it has more than one character.
#include <string_view>

namespace kyt {

void ApplyProductTitle(std::string_view productName);

}  // namespace kyt
