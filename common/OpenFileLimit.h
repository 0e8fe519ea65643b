#pragma once

namespace gasmixer {

// Lifts this process's open-file limit to the most it may have, so that the
// clients of the remote access never take the descriptors the instrument
// lines and the records need. Returns the limit now in force.
long RaiseOpenFileLimit();

}  // namespace gasmixer
