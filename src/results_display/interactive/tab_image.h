// The image pane of the interactive dialog: an image from a file or a host buffer, zoomed, scrolled, with a read-out
// of the pixel under the pointer and a rubber-band selection.
#pragma once

#include <memory>
#include <string>

#include "host/host_api.h"
#include "kov/kov.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/panel.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/static_text.h"
#include "results_display/interactive/image_drawing.h"

namespace kov::pat {

class InteractiveSession;
struct SessionDisplay;
struct SessionSource;

// Works only while there is an interactive session; each image replaces the last and starts at zoom 1 without a
// selection. Zooms go from 1/16 to 16 in powers of two.
class CTabImage : public ui::Window {
 public:
  CTabImage();
  ~CTabImage() override;

  // The size of its layout at the standard resolution.
  static ui::Size DefaultSize(const ui::Metrics& metrics);

  // Both leave the tab empty, as before the first image, and the host holds the error, when the image cannot be had.
  bool LoadImageFile(const std::wstring& path);
  bool ShowBuffer(KovId buffer);
  void ReleaseImage();

  void OnZoomIn();
  void OnZoomOut();
  void RefreshImageWindow();
  bool IsPointInImage(ui::Point point) const;
  ui::Point ViewToImage(ui::Point point) const;
  KovId GetOverlayBuffer() const;

  ImageDrawing& Drawing() { return drawing_; }
  const ImageDrawing& Drawing() const { return drawing_; }
  double Zoom() const { return zoom_; }
  KovId DisplayId() const { return display_; }
  KovId LoadedBuffer() const { return loadedBuffer_; }
  ui::Size ImageSize() const { return {imageWidth_, imageHeight_}; }
  // Null without an image.
  CImageWindow* ImageWindow() const { return imageWindow_.get(); }
  const std::wstring& Readout() const { return readout_.Text(); }
  const std::wstring& ZoomText() const { return zoomText_.Text(); }
  const std::wstring& FileName() const { return fileName_.Text(); }
  ui::ScrollBar& HorizontalBar() { return horizontalBar_; }
  ui::ScrollBar& VerticalBar() { return verticalBar_; }
  ui::Window& ImageFrame() { return imageFrame_; }
  const ui::Button& ZoomInButton() const { return zoomIn_; }
  const ui::Button& ZoomOutButton() const { return zoomOut_; }

 protected:
  void OnCreate() override;
  void OnSize(ui::SizeType, ui::Size) override;
  void OnDestroy() override { ReleaseImage(); }
  void OnPaint(ui::Painter& painter) override;
  bool OnMouseDown(const ui::MouseEvent& event) override {
    return event.button == ui::MouseButton::kLeft && OnLButtonDown(event.position);
  }
  bool OnMouseMove(const ui::MouseEvent& event) override;
  bool OnMouseUp(const ui::MouseEvent& event) override {
    return event.button == ui::MouseButton::kLeft && OnLButtonUp();
  }
  // Always answers, so that the frame's arrow never shows through.
  std::optional<ui::Cursor> CursorAt(ui::Point /*point*/) const override { return OnSetCursor(); }

 private:
  enum class ImageOrigin { kFile, kBuffer };

  bool ShowImage(ImageOrigin origin, const std::wstring& path, KovId buffer);
  static bool IsShowable(PixelSize size);
  bool LoadBuffers(PixelSize size, const wchar_t* path, KovId buffer);
  bool OpenDisplay();
  void CreateImageWindow();
  void Publish(InteractiveSession& session, std::wstring name);
  void OnInitialUpdate();
  void DoDataExchange();
  void EnableImageControls(bool enable);
  void ShowEmpty();
  void Layout();
  void SetZoom(double old);
  void UpdateZoomText();
  void UpdateScrollBars();
  void OnHScroll(ui::ScrollCode code, int thumbPosition) { Scroll(horizontalBar_, code, thumbPosition); }
  void OnVScroll(ui::ScrollCode code, int thumbPosition) { Scroll(verticalBar_, code, thumbPosition); }
  void Scroll(ui::ScrollBar& bar, ui::ScrollCode code, int thumbPosition);
  ui::Size ZoomedSize() const;
  ui::Rect ImageWindowInView() const;
  void ShowReadout(ui::Point point);
  // Each false when the button leaves the drawing alone.
  bool OnLButtonDown(ui::Point point);
  bool OnLButtonUp();
  ui::Cursor OnSetCursor() const;

  ImageDrawing drawing_;
  std::unique_ptr<CImageWindow> imageWindow_;
  KovId loadedBuffer_ = 0;
  KovId displayedBuffer_ = 0;
  KovId display_ = 0;
  std::unique_ptr<SessionSource> source_;
  std::unique_ptr<SessionDisplay> displayRecord_;
  double zoom_ = 1.0;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  ui::ScrollBar horizontalBar_{ui::Orientation::kHorizontal};
  ui::ScrollBar verticalBar_{ui::Orientation::kVertical};
  ui::Button zoomIn_;
  ui::Button zoomOut_;
  ui::StaticText zoomText_{{.align = ui::Align::kCentre, .framed = true}};
  ui::StaticText readout_{{.framed = true}};
  ui::StaticText fileName_{{.framed = true}};
  ui::Panel imageFrame_{ui::kBlack};
  bool initialised_ = false;
  ui::Point lastMouse_;
};

}  // namespace kov::pat
