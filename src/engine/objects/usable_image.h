// The engine reads only images of one 8-bit band. Others get this far when argument checking is off.
#pragma once

#include "foundation/resources/host_id_holder.h"
#include "host/host_api.h"

namespace kov::pat {

// The image itself, borrowed, or else an 8-bit copy. Empty when the host cannot make the copy.
HostBufferHolder GetUsableImage(KovId image);

enum class CopyBack { kNo, kYes };

// Lets go of what GetUsableImage gave. The holder's destructor does the same without copying back.
void ReleaseUsableImage(KovId image, HostBufferHolder usable, CopyBack copyBack);

// A new, zeroed image with the size, bands and pixel type of another.
HostBufferHolder AllocLikeImage(KovId image);

// The image itself, borrowed, if it belongs to the system, or else a copy. Empty when the host cannot make the copy.
HostBufferHolder ImageOnSystem(KovId image, KovId system);

// Gives the destination the block of data that is attached to the source. Returns whether it could.
bool CopyAttachedData(KovId source, KovId destination);

}  // namespace kov::pat
