// Graphic lists and drawing. Wherever a graphics context is asked for, K_DEFAULT names the default one.
#pragma once

#include <span>

#include "host/api/basics.h"

namespace kov {

KOV_API KovId HostGraListAlloc();
KOV_API void HostGraListFree(KovId list);

// Appends every graphic of one list to another.
KOV_API void HostGraListCopy(KovId from, KovId to);

enum class ListItem : int64_t {
  kCount = 1519,
  kBeginDrawing = 1659,        // written: the opcode of the operation that starts to draw; reads back until kEndDrawing
  kEndDrawing = 1660,          // written, any value
  kTakesDirectDrawing = 1662,  // 0: draw into a temporary list, and append that once all went well
};

KOV_API int64_t HostGraListInquire(KovId list, ListItem item);
KOV_API void HostGraListControl(KovId list, ListItem item, int64_t value);

enum class GraphicItem : int64_t {
  kUnits = 121,   // K_UNITS_PIXEL or K_UNITS_WORLD
  kFilled = 128,  // 1 or 0
  kFixture = 1113,
  kType = 1518,              // K_GRAPHIC_LINE or K_GRAPHIC_RECTANGLE
  kAnchor = 1524,            // K_ANCHOR_CORNER or K_ANCHOR_CENTER
  kFirstFixtureMode = 1770,  // 0 or K_USE_SOURCE_FIRST
  kSecondFixtureMode = 1771,
};

enum class GraphicGeometry : int64_t { kWidth = 1212, kHeight = 1213, kAngle = 2048, kX = 13312, kY = 17408 };

// Graphics are numbered from 0.
KOV_API int64_t HostGraListInquire(KovId list, int64_t index, GraphicItem item);
KOV_API double HostGraListInquire(KovId list, int64_t index, GraphicGeometry item);

// Attaches a copy of the list to the image as its region; list 0 removes it.
KOV_API void HostBufSetRegion(KovId image, KovId list);

struct LineSegment {
  RealPoint start;
  RealPoint end;
};

struct TurnedRectangle {
  RealPoint center;
  double width = 0;
  double height = 0;
  double angle = 0;  // degrees, counter-clockwise on screen
};

// Both draw in the context's colour and in pixel units, into an image (clipped) or at the end of a graphic list.
// A coordinate falls on the pixel floor(v + 0.5).
KOV_API void HostGraLines(KovId graphicsContext, KovId destination, std::span<const LineSegment> lines);
KOV_API void HostGraRectAngle(KovId graphicsContext, KovId destination, const TurnedRectangle& outline);

}  // namespace kov
