/*
 * Answers questions about the last search from one of two stores: the candidate list in the
 * parameter block when angle mode is on, otherwise the engine's result record. ReadResultValues
 * picks the store and hands the type to its reader. The lookup functions give nothing for a type
 * they do not know, so the same switches both read values and, tried on an empty record, tell
 * whether a type exists. A new type therefore needs a case in the lookup of each store that can
 * supply it.
 */
#include "engine/objects/result_values.h"

#include <algorithm>
#include <optional>

#include "engine/objects/error_reports.h"

namespace kov::pat {
namespace {

using Values = std::vector<double>;

// The empty list looks to the caller like a search that found nothing; the report is the
// difference.
Values Refuse(const wchar_t* message) {
  HostReportError(ErrorCode::kInvalidParameter, message);
  return {};
}

// Each of the next four functions answers for the types of its own kind, and only for those.

std::optional<double> ValueOf(const AngleCandidateNode& node, int64_t type) {
  switch (type) {
    case K_RESULT_X:
      return node.x;
    case K_RESULT_Y:
      return node.y;
    case K_RESULT_ANGLE:
      return node.angle;
    case K_RESULT_SCORE:
      return node.score;
    case K_RESULT_MODEL_SUM:
      return node.sums.modelSum;
    case K_RESULT_MODEL_SUM_SQUARES:
      return node.sums.modelSumSq;
    case K_RESULT_MODEL_PIXELS:
      return node.sums.modelPixelCount;
    case K_RESULT_TARGET_SUM:
      return node.sums.targetSum;
    case K_RESULT_TARGET_SUM_SQUARES:
      return node.sums.targetSumSq;
    case K_RESULT_CROSS_SUM:
      return node.sums.crossSum;
    default:
      return std::nullopt;
  }
}

std::optional<double> ValueOf(const OccurrenceRecord& occurrence, int64_t type) {
  switch (type) {
    case K_RESULT_X:
      return occurrence.x;
    case K_RESULT_Y:
      return occurrence.y;
    case K_RESULT_ANGLE:
      return occurrence.angle;
    case K_RESULT_SCORE:
      return occurrence.score;
    case K_RESULT_MODEL_INDEX:
      return occurrence.modelIndex;
    case K_RESULT_SPARE:
      return occurrence.auxValue3;
    case K_RESULT_TARGET_SUM:
      return occurrence.targetSum;
    case K_RESULT_TARGET_SUM_SQUARES:
      return occurrence.targetSumSq;
    case K_RESULT_CROSS_SUM:
      return occurrence.targetCrossSum;
    case kResultOccurrenceFlag:
      return static_cast<double>(occurrence.occurrenceFlag);
    case kResultAuxValue:
      return occurrence.auxValue1;
    default:
      return std::nullopt;
  }
}

// These belong to the search as a whole, so they are read once, whatever the number of
// occurrences. A case added here also makes the type a single value for IsSingleValue.
std::optional<double> ResultWideValue(const ResultRecord& result, int64_t type) {
  switch (type) {
    case K_RESULT_RUNNER_UP_SCORE:
      return result.nextScore;
    case K_RESULT_RUNNER_UP_LEVEL:
      return static_cast<double>(result.nextLevel);
    case K_RESULT_RUNNER_UP_X:
      return result.nextX;
    case K_RESULT_RUNNER_UP_Y:
      return result.nextY;
    case K_RESULT_FIRST_LEVEL:
      return static_cast<double>(result.topLevelUsed);
    case K_RESULT_LAST_LEVEL:
      return static_cast<double>(result.lastLevelUsed);
    default:
      return std::nullopt;
  }
}

// The model sums lie in arrays beside the occurrences, under the same index. The pointer refers
// into the result, so it must not outlive it.
const DynArray<double>* ModelSums(const ResultRecord& result, int64_t type) {
  switch (type) {
    case K_RESULT_MODEL_SUM:
      return &result.occurrenceModelSums;
    case K_RESULT_MODEL_SUM_SQUARES:
      return &result.occurrenceModelSumSqs;
    case K_RESULT_MODEL_PIXELS:
      return &result.occurrenceModelCounts;
    default:
      return nullptr;
  }
}

// The empty record is a probe: what counts is whether a value comes back, not which.
bool IsSingleValue(int64_t type) {
  static const ResultRecord kAnyResult;
  return type == K_RESULT_COUNT || ResultWideValue(kAnyResult, type).has_value();
}

Values ReadOccurrenceList(const AngleCandidateList& list, int64_t type) {
  // Probing with an empty node refuses an unknown type even when the list holds no nodes.
  if (!ValueOf(AngleCandidateNode{}, type)) return Refuse(kUnsupportedResultTypeText);
  const bool isPose = type == K_RESULT_X || type == K_RESULT_Y || type == K_RESULT_ANGLE;
  Values values;
  for (const AngleCandidateNode& node : list.nodes) {
    const double value = ValueOf(node, type).value_or(0);
    // A position or angle of 0 is genuine, so for those the score decides where the list ends.
    // Angles 0 and 15 with scores 80 and 70 are both returned; a third node with score 0 ends the
    // list, and nodes after it are not looked at.
    if ((isPose ? node.score : value) == 0) break;
    values.push_back(value);
  }
  return values;
}

Values GetResultValues(const ResultRecord& result, int64_t type) {
  const std::optional<double> single = ResultWideValue(result, type);
  const DynArray<double>* sums = ModelSums(result, type);
  // The type is checked before the count, so an unsupported one is reported even if no search has
  // been made.
  if (!single && sums == nullptr && !ValueOf(OccurrenceRecord{}, type)) return Refuse(kUnsupportedResultTypeText);
  const int64_t found = GetResultCount(result);
  if (type == K_RESULT_MODEL_INDEX && (found < 1 || result.multiModelSearch != 1)) {
    return Refuse(L"No search with index done using this result.");
  }
  // A negative count means that no search has been made and is reported. A count of 0 is a normal
  // outcome and yields an empty list in silence.
  if (found < 0) ReportEngineError(Status::kResultWithoutSearch);
  if (found < 1) return {};

  if (single) return {*single};
  if (sums != nullptr) return {sums->begin(), sums->end()};
  Values values(found);
  // The probe above has shown that the type has a value here, so the fallback of 0 is not reached.
  for (int64_t i = 0; i < found; ++i) values[i] = ValueOf(result.occurrences[i], type).value_or(0);
  return values;
}

}  // namespace

// The index must be that of a found occurrence. The sum arrays are left alone unless the result
// keeps sums.
OccurrenceSums SumsOf(const ResultRecord& result, int64_t index) {
  if (!result.keepSums) return {};
  const OccurrenceRecord& occurrence = result.occurrences[index];
  return {.modelSum = result.occurrenceModelSums[index],
          .modelSumSq = result.occurrenceModelSumSqs[index],
          .modelPixelCount = result.occurrenceModelCounts[index],
          .targetSum = occurrence.targetSum,
          .targetSumSq = occurrence.targetSumSq,
          .crossSum = occurrence.targetCrossSum};
}

// Counts all nodes, including any at or after which ReadOccurrenceList would stop.
int64_t ReadOccurrenceCount(const PatObject& result) {
  return std::ssize(result.ParameterBlockOf().angleResults.nodes);
}

int64_t GetResultCount(const ResultRecord& result) { return result.foundCount; }

int64_t OccurrenceCount(const PatObject& result) {
  return result.ParameterBlockOf().IsAngleModeOn() ? ReadOccurrenceCount(result) : GetResultCount(result.Result());
}

std::vector<double> ReadResultValues(const PatObject& result, int64_t type) {
  // Answered here because neither reader knows the count as a type. Without angle mode and before
  // any search, the value is the negative kNoSearchYet.
  if (type == K_RESULT_COUNT) return {static_cast<double>(OccurrenceCount(result))};
  const ParameterBlock& block = result.ParameterBlockOf();
  return block.IsAngleModeOn() ? ReadOccurrenceList(block.angleResults, type) : GetResultValues(result.Result(), type);
}

// Accepts what either store can give, so a type may pass here and still be refused when read:
// K_RESULT_MODEL_INDEX has no value in angle mode. The probe with a candidate node also covers the
// model sums, which an occurrence record lacks.
bool IsPublicResultType(int64_t type) {
  const bool isPerOccurrence = ValueOf(OccurrenceRecord{}, type) || ValueOf(AngleCandidateNode{}, type);
  return IsSingleValue(type) || (isPerOccurrence && type != kResultOccurrenceFlag && type != kResultAuxValue);
}

int64_t ExpectedResultCount(int64_t type, int64_t occurrenceCount) {
  // The lower limit of 0 absorbs the negative count that stands for no search.
  return IsSingleValue(type) ? 1 : std::max<int64_t>(occurrenceCount, 0);
}

}  // namespace kov::pat
