#pragma once
// The rows every browser of this program shows under an object beyond its own sub-objects: under
// an output wrapper, after its targets, the blocks of the area it receives into. The main window
// and the browser windows both hand this to their browser's `ExtraChildren`, so an object shows
// the same rows wherever it is browsed.
#include <vector>

namespace kyt {

class TVornObject;

std::vector<TVornObject*> OfferedBlocks(TVornObject* object);

}  // namespace kyt
