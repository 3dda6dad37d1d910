// What a stored model must meet before anything is allocated or built from it. Every model that the exports can make
// and save meets it. Fields on which no search depends may hold anything.
#pragma once

#include "api/stream/stored_model.h"

namespace kov::pat {

// Whether the level count and the sizes are those of a pyramid on the header's size. If so, no level's area overflows.
bool AreLevelSizesSound(const StoredRecord& record);

// Gives each field that has a few meaningful values the one that a search would take its stored value for.
void NormaliseRecord(StoredRecord& record);

// Gives each angle setting the value that KpatSetAngle would keep for it. The values must be sound.
void NormaliseAngleValues(StoredAngleValues& values);

// Whether the scores, the reference point and the angle settings are ones that the setters take, and an overscan
// section belongs to the record.
bool AreSettingsSound(const StoredModel& model);

// Whether an overscan model can be built from the record. If so, the area of its pixels does not overflow.
bool IsOverscanRecordSound(const OverscanRecord& record);

}  // namespace kov::pat
