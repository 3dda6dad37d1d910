// The search at a fixed orientation, from objects to a result that the exports can read and draw.
//
// The image has one 8-bit band, and its region is not looked at. Failures are reported. The models' angle settings
// and overscan models play no part, so the searches over angles can use these for their steps.
#pragma once

#include <span>

#include "engine/objects/pat_object.h"
#include "engine/search/find.h"

namespace kov::pat {

// Options with the kernels that may be used now. Either mapping may be null.
FindOptions MakeFindOptions(const RegionMapping* resultMapping, const RegionMapping* positionCheck);

// Returns the status that it has reported.
Status FindAtFixedOrientation(KovId image, const PatObject& model, PatObject& result, const FindOptions& options);

// Lets live models compete for one result. Models that cannot be searched together leave it as it was.
void RunMultipleModelSearch(KovId image, std::span<const KovId> models, PatObject& result, const FindOptions& options);

// The last step of any search of one model: gives each occurrence of the result the model's PatRecord.
void FillResultRecords(const PatObject& model, PatObject& result);

// Tells the host which family of kernels served a search. Returns false, telling nothing, for the plain ones.
bool AnnounceKernelPath(ProcessingPathFlags flags);

}  // namespace kov::pat
