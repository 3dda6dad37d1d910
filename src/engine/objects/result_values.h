// Reads what the last search left in a result, with positions in pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/pat_object.h"

namespace kov::pat {

// Two result types besides the K_RESULT_ ones, which argument checking refuses.
inline constexpr int64_t kResultOccurrenceFlag = 1;
inline constexpr int64_t kResultAuxValue = 0x8010;

inline constexpr wchar_t kUnsupportedResultTypeText[] = L"Unsupported data type";

// The sums behind the score of an occurrence in the engine's record; all 0 unless it keeps them.
OccurrenceSums SumsOf(const ResultRecord& result, int64_t index);

// How many occurrences the last angle search left in the result's parameter block.
int64_t ReadOccurrenceCount(const PatObject& result);
// How many occurrences the last search left in the engine's record; ResultRecord::kNoSearchYet before the first.
int64_t GetResultCount(const ResultRecord& result);
// From the parameter block after an angle search, else from the engine's record.
int64_t OccurrenceCount(const PatObject& result);

// The values of one result type: as many as KpatGetResult writes. A type that the result cannot give is reported and
// yields none. After an angle search the values end at the first that is 0 or, for a position or an angle, at the
// first occurrence that scored 0.
std::vector<double> ReadResultValues(const PatObject& result, int64_t type);

// Whether it is one of the K_RESULT_ types that have values.
bool IsPublicResultType(int64_t type);

// How many values of a type there are at most for so many occurrences.
int64_t ExpectedResultCount(int64_t type, int64_t occurrenceCount);

}  // namespace kov::pat
