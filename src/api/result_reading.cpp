#include "api/result_reading.h"

#include <algorithm>
#include <vector>

#include "engine/objects/result_values.h"

namespace kov::pat {
namespace {

int64_t ChooseOutputUnits(int64_t stored, int64_t requested, bool isCalibrated) {
  const bool isExplicit = requested == K_UNITS_PIXEL || requested == K_UNITS_WORLD || requested == K_UNITS_AUTOMATIC;
  const int64_t units = isExplicit ? requested : stored;
  if (units != K_UNITS_AUTOMATIC) return units;
  return isCalibrated ? K_UNITS_WORLD : K_UNITS_PIXEL;
}

// Returns whether positions are to be converted.
bool CheckOutputUnits(const PatObject& result, int64_t requested) {
  const bool isCalibrated = HostCalibrationLink(result.id, CalibrationItem::kCalibration) != K_NULL;
  if (ChooseOutputUnits(result.Result().outputUnitsSetting, requested, isCalibrated) == K_UNITS_PIXEL) return false;
  if (!isCalibrated) {
    HostReportError(ErrorCode::kInvalidOperation,
                    L"Cannot convert this result to requested output units because a calibration is not available.");
  }
  return isCalibrated;
}

void ConvertPositionsToWorld(const PatObject& result, int64_t type, std::vector<double>& values) {
  if (values.empty()) return;
  std::vector<double> others = ReadResultValues(result, type == K_RESULT_X ? K_RESULT_Y : K_RESULT_X);
  double* xs = type == K_RESULT_X ? values.data() : others.data();
  double* ys = type == K_RESULT_X ? others.data() : values.data();
  HostCalTransformFn(result.id, CalDirection::kToWorld, std::ssize(values), xs, ys, xs, ys);
}

}  // namespace

void GetResultCore(const PatObject& result, int64_t type, int64_t units, double* values) {
  std::vector<double> read = ReadResultValues(result, type);
  const bool isPosition = type == K_RESULT_X || type == K_RESULT_Y;
  if (isPosition && CheckOutputUnits(result, units)) ConvertPositionsToWorld(result, type, read);
  std::copy(read.begin(), read.end(), values);
}

int64_t GetResultWithCount(const PatObject& result, int64_t type, double* values, int64_t count) {
  GetResultCore(result, type, K_UNITS_AS_SET, values);
  return count == kUnknownCount ? OccurrenceCount(result) : count;
}

}  // namespace kov::pat
