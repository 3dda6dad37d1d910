// The geometry of a selection: which area of the image is analysed, at what scale, and which windows are tried.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/auto_model/request.h"
#include "engine/model/model_pyramid.h"
#include "host/host_api.h"

namespace kov::pat {

// A run of pixels along one axis.
struct Stretch {
  int64_t start = 0;
  int64_t length = 0;
};

inline PixelRect RectOf(Stretch x, Stretch y) { return {x.start, y.start, x.length, y.length}; }

// Lengths along one axis, at one scale.
struct AxisLengths {
  int64_t area = 0;
  int64_t model = 0;
  int64_t radius = 0;  // 0 if the pattern may lie anywhere

  // The pixel of a model by which a search window counts, from the model's start.
  int64_t Centre() const { return CentrePixel(model); }
  // The last start that leaves room for the model and its radius.
  int64_t LastStart() const { return area - radius - model; }
};

// A column or a row of the grid of windows, in the reduced image.
struct GridLine {
  Stretch window;
  int64_t centre = 0;
  Stretch rivals;  // the centres of all places that could be taken for this one
};

struct GridWindow {
  GridLine column;
  GridLine row;

  PixelRect Area() const { return RectOf(column.window, row.window); }
  PixelPoint Centre() const { return {column.centre, row.centre}; }
  PixelRect RivalArea() const { return RectOf(column.rivals, row.rivals); }
};

struct AxisLayout {
  int64_t origin = 0;  // of the analysed area in the image
  bool isBounded = false;
  AxisLengths full;
  AxisLengths reduced;

  int64_t GridStep() const;
  // Windows that overlap by half, from one radius inside the area's start to one radius inside its end.
  std::vector<GridLine> GridLines() const;
};

// Where a chosen model is cut from the image, and the search window that it gets.
struct ModelPlace {
  PixelRect area;
  PixelRect searchWindow;
};

struct AnalysisLayout {
  AxisLayout x;
  AxisLayout y;
  double reduction = 1;  // image pixels to one pixel of the reduced image

  bool IsReduced() const { return reduction != 1; }
  PixelRect Area() const { return {x.origin, y.origin, x.full.area, y.full.area}; }
  PixelSize ReducedSize() const { return {x.reduced.area, y.reduced.area}; }

  // For the window with this top-left corner in the reduced image. The model stays inside the area wherever it lies
  // in its search window.
  ModelPlace PlaceOf(PixelPoint corner) const;
};

// `border` is what must stay free on each side of the image. Nothing if the rest cannot hold the model and its radius.
std::optional<AnalysisLayout> PlanAnalysis(const AutoModelRequest& request, PixelSize image, PixelSize border);

}  // namespace kov::pat
