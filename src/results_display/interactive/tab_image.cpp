/*
 * Shows one image, from a file or a host buffer, with zooming, scrolling, a pixel read-out and a
 * selection dragged with the mouse. ShowImage empties the tab, fills a loaded and a displayed
 * buffer, opens a host display, creates the image window and publishes the result to the session;
 * a failure on the way leaves the tab empty. The window is a child of imageFrame_ at full zoomed
 * size, so scrolling means moving it. zoom_ drives window size, display factor, scroll steps and
 * coordinates, and SetZoom must follow each change of it while an image is shown. ReleaseImage
 * takes everything down after waiting for a run.
 */
#include "results_display/interactive/tab_image.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cwchar>

#include "host/host_api.h"
#include "platform/ui/theme.h"
#include "results_display/interactive/interactive_session.h"
#include "results_display/interactive/ok_cancel_dialog.h"
#include "results_display/resources/interactive_resources.h"

namespace kov::pat {
namespace {

// Capacity in bytes of the array that receives one pixel in ShowReadout.
constexpr int kMaxBands = 3;
constexpr int kMargin = 3;  // around every control of the layout
// Both limits are powers of two. Doubling or halving from 1.0 reaches them exactly in four steps,
// which the equality tests in OnZoomIn and OnZoomOut rely on.
constexpr double kMaxZoom = 16;
constexpr double kMinZoom = 1.0 / 16;
constexpr double kBackground = K_COLOR_RGB_MARK;  // black
constexpr int64_t kOverlayMode = 64;
constexpr int64_t kNoSurroundColour = -9999;
constexpr OverlayColours kOverlayColours{
    K_COLOR_RGB(0, 0, 0),   K_COLOR_RGB(255, 255, 255), K_COLOR_RGB(0, 255, 0),   K_COLOR_RGB(255, 0, 255),
    K_COLOR_RGB(0, 0, 255), K_COLOR_RGB(255, 0, 0),     K_COLOR_RGB(255, 255, 0), K_COLOR_RGB(0, 255, 255),
};

// The last intensity read under the pointer, shared by all image tabs; a read-out off the image shows it again.
std::atomic<uint8_t> readoutIntensity = 0;

// Rounds towards zero: 2.9 gives 2 and -0.5 gives 0.
int WholePart(double value) { return static_cast<int>(std::trunc(value)); }

// The arguments must fit the format, int for %d and double for %f, and the text has room for 99
// characters.
std::wstring Formatted(const wchar_t* format, auto... values) {
  wchar_t text[100];
  std::swprintf(text, std::size(text), format, values...);
  return text;
}

// After the last folder separator.
std::wstring BaseName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Up to the first dot, and empty when there is none.
std::wstring SourceName(const std::wstring& base) {
  // The first dot counts, not the last: "scan.01.png" gives "scan".
  const size_t dot = base.find(L'.');
  return dot == std::wstring::npos ? std::wstring() : base.substr(0, dot);
}

// Falls back to one band when the tab is used without a session or a dialog.
int64_t BandCountOfDialog() {
  const InteractiveSession* session = GetInteractiveSession();
  return session != nullptr && session->Dialog() != nullptr ? session->Dialog()->GetBandCount() : 1;
}

}  // namespace

CTabImage::CTabImage() {
  zoomIn_.onClick = [this] { OnZoomIn(); };
  zoomOut_.onClick = [this] { OnZoomOut(); };
  horizontalBar_.onScroll = [this](ui::ScrollCode code, int thumb) { OnHScroll(code, thumb); };
  verticalBar_.onScroll = [this](ui::ScrollCode code, int thumb) { OnVScroll(code, thumb); };
}

// The session must not keep pointers to this tab's records, and the host objects have to be freed
// explicitly.
CTabImage::~CTabImage() { ReleaseImage(); }

ui::Size CTabImage::DefaultSize(const ui::Metrics& metrics) {
  return metrics.FromDialogUnits(resources::kImageTabSize);
}

void CTabImage::OnCreate() {
  // Comes first, because Layout reads the sizes of the attached controls.
  DoDataExchange();
  OnInitialUpdate();
}

void CTabImage::DoDataExchange() {
  imageFrame_.Attach(*this, resources::kImageFrame);
  verticalBar_.Attach(*this, resources::kVerticalBar);
  horizontalBar_.Attach(*this, resources::kHorizontalBar);
  readout_.Attach(*this, resources::kReadout);
  zoomText_.Attach(*this, resources::kZoomText);
  zoomIn_.Attach(*this, resources::kZoomInButton);
  zoomOut_.Attach(*this, resources::kZoomOutButton);
  fileName_.Attach(*this, resources::kFileName);
  EnableImageControls(imageWindow_ != nullptr);
}

void CTabImage::EnableImageControls(bool enable) {
  for (ui::Window* control : {static_cast<ui::Window*>(&verticalBar_), static_cast<ui::Window*>(&horizontalBar_),
                              static_cast<ui::Window*>(&zoomIn_), static_cast<ui::Window*>(&zoomOut_)}) {
    control->SetEnabled(enable);
  }
}

// As before the first image: nothing of the image that went is left in view.
void CTabImage::ShowEmpty() {
  ReleaseImage();
  EnableImageControls(false);
  zoom_ = 1.0;
  // Reads zoom_, so it has to follow the reset above.
  UpdateZoomText();
  readout_.SetText(resources::kReadout.text);
  fileName_.SetText(resources::kFileName.text);
}

void CTabImage::OnInitialUpdate() {
  // Lets OnSize through from now on; an earlier size event would lay out controls that are not yet
  // attached.
  initialised_ = true;
  Layout();
  zoomIn_.SetIcon(resources::kZoomInIcon);
  zoomOut_.SetIcon(resources::kZoomOutIcon);
}

void CTabImage::OnSize(ui::SizeType, ui::Size) {
  if (initialised_) Layout();
}

void CTabImage::OnPaint(ui::Painter& painter) { painter.Fill(ClientRect(), ui::theme::kFace); }

// Places everything from the outside in, with the control sizes as given. For a 400 by 300 view,
// 16-pixel bars and 20-pixel text, the frame is 378 by 255 at (3, 3), the vertical bar starts at x
// = 381, the horizontal bar at y = 258 and the text row at y = 277.
void CTabImage::Layout() {
  const ui::Size view = ClientSize();
  const int barWidth = verticalBar_.Bounds().Width();
  const int barHeight = horizontalBar_.Bounds().Height();
  const ui::Size text = zoomText_.ClientSize();
  const int buttonWidth = zoomOut_.Bounds().Width();
  const ui::Size read = readout_.ClientSize();

  const ui::Size frame{view.width - barWidth - 2 * kMargin, view.height - text.height - barHeight - 3 * kMargin};
  imageFrame_.SetBounds(ui::Rect::At({kMargin, kMargin}, frame));
  verticalBar_.SetBounds(ui::Rect::At(view.width - barWidth - kMargin, kMargin, barWidth, frame.height));
  horizontalBar_.SetBounds(
      ui::Rect::At(kMargin, view.height - text.height - barHeight - 2 * kMargin, frame.width, barHeight));
  const int row = view.height - text.height - kMargin;
  readout_.MoveTo({kMargin, row});
  // Takes the width left between the read-out and the zoom text. In a 400-pixel view with a
  // read-out of 100, a zoom text of 60 and buttons of 20, it runs from 106 to 288 and the zoom
  // text starts at 291.
  fileName_.SetBounds(ui::Rect::At(read.width + 2 * kMargin, row,
                                   view.width - 4 * kMargin - 2 * buttonWidth - text.width - read.width - 2 * kMargin,
                                   read.height));
  zoomText_.MoveTo({view.width - 3 * kMargin - 2 * buttonWidth - text.width, row});
  zoomIn_.MoveTo({view.width - 2 * kMargin - 2 * buttonWidth, row});
  zoomOut_.MoveTo({view.width - kMargin - buttonWidth, row});
  // A new frame size changes which part of the image fits, so the image position and the bar
  // ranges are worked out again.
  if (imageWindow_) UpdateScrollBars();
}

bool CTabImage::LoadImageFile(const std::wstring& path) { return ShowImage(ImageOrigin::kFile, path, 0); }

bool CTabImage::ShowBuffer(KovId buffer) { return ShowImage(ImageOrigin::kBuffer, {}, buffer); }

// The old image goes before the new one is tried, so after a failure the tab is empty and does not
// show the previous image.
bool CTabImage::ShowImage(ImageOrigin origin, const std::wstring& path, KovId buffer) {
  ShowEmpty();
  InteractiveSession* session = GetInteractiveSession();
  if (session == nullptr) return false;
  const bool fromFile = origin == ImageOrigin::kFile;
  const PixelSize size = fromFile ? PixelSize{HostFileInquire(path.c_str(), FileItem::kWidth),
                                              HostFileInquire(path.c_str(), FileItem::kHeight)}
                                  : kov::ImageSize(buffer);
  // The order matters: buffers are allocated only for an accepted size, and the display needs a
  // filled displayed buffer. ShowEmpty then frees whatever the steps before the failure had
  // created.
  if (!IsShowable(size) || !LoadBuffers(size, fromFile ? path.c_str() : nullptr, buffer) || !OpenDisplay()) {
    ShowEmpty();
    return false;
  }
  const std::wstring base = BaseName(path);
  if (fromFile) fileName_.SetText(L" File Name: " + ShownFileName(base));
  // The narrowing loses nothing, because IsShowable has bounded both sides.
  imageWidth_ = static_cast<int>(size.width);
  imageHeight_ = static_cast<int>(size.height);
  CreateImageWindow();
  Publish(*session, fromFile ? SourceName(base) : std::wstring());
  drawing_.SetWindow(imageWindow_.get());
  // The scroll bars are not enabled here; UpdateScrollBars, reached through SetZoom, does that if
  // the image exceeds the frame.
  zoomIn_.SetEnabled(true);
  zoomOut_.SetEnabled(true);
  imageWindow_->Raise();
  zoom_ = 1.0;
  UpdateZoomText();
  // The zoom is unchanged, but this call sizes the window, sets the display factor and sets up the
  // scroll bars.
  SetZoom(1.0);
  return true;
}

// So large that zooming would overflow the window's coordinates, or empty because the file could not be read.
bool CTabImage::IsShowable(PixelSize size) {
  // The limit works out at 134217727 pixels a side: times 16 that is 2147483632, which still fits
  // an int, while one pixel more would not.
  return size.width > 0 && size.height > 0 && size.width <= INT32_MAX / kMaxZoom && size.height <= INT32_MAX / kMaxZoom;
}

// From the file, or else from the buffer.
bool CTabImage::LoadBuffers(PixelSize size, const wchar_t* path, KovId buffer) {
  const int64_t bands = BandCountOfDialog();
  loadedBuffer_ = HostBufAllocColor(bands, size, PixelType::kUint8, BufferUse::kImage);
  displayedBuffer_ = HostBufAllocColor(bands, size, PixelType::kUint8, BufferUse::kDisplayableImage);
  // One of the two may have been allocated; it stays in its member for ShowImage's cleanup to
  // free.
  if (loadedBuffer_ == 0 || displayedBuffer_ == 0) return false;
  // Gives a defined background to pixels that the copy or the load does not write.
  HostBufClear(loadedBuffer_, kBackground);
  if (path == nullptr) {
    HostBufCopy(buffer, loadedBuffer_);  // cannot fail: the buffer has a size
  } else if (!HostBufLoadFile(path, loadedBuffer_)) {
    return false;
  }
  HostBufClear(displayedBuffer_, kBackground);
  // The display works on this copy, so the read-out can take its values from loadedBuffer_.
  HostBufCopy(loadedBuffer_, displayedBuffer_);
  return true;
}

// Must run after LoadBuffers, since it selects displayedBuffer_ into the display, and before
// Publish, which asks this display for its overlay.
bool CTabImage::OpenDisplay() {
  display_ = HostDispAlloc();
  if (display_ == 0) return false;
  HostDispControl(display_, DispItem::kOverlayMode, kOverlayMode);
  HostDispControl(display_, DispItem::kSurroundColour, kNoSurroundColour);
  HostDispSelectWindow(display_, displayedBuffer_);
  return true;
}

void CTabImage::CreateImageWindow() {
  imageWindow_ = std::make_unique<CImageWindow>();
  imageWindow_->SetId(resources::kImageWindowId);
  imageWindow_->Attach(imageFrame_, ui::Rect::At(0, 0, imageWidth_, imageHeight_));
  imageFrame_.Raise();
  imageWindow_->SetEnabled(false);  // the tab takes its input
  // The window keeps pointers to both members, so it sees later zoom changes, and it must be gone
  // before they are.
  imageWindow_->SetDrawing(&drawing_, &zoom_);
  imageWindow_->Show(display_);
}

// Makes the image the session's, and tells the dialog's context view.
void CTabImage::Publish(InteractiveSession& session, std::wstring name) {
  // The session receives plain pointers to the two records, which this tab owns. They have to stay
  // alive until ReleaseImage withdraws them.
  source_ = std::make_unique<SessionSource>(
      SessionSource{.displayedBuffer = displayedBuffer_, .imageBuffer = loadedBuffer_, .name = std::move(name)});
  displayRecord_ = std::make_unique<SessionDisplay>(SessionDisplay{
      .display = display_,
      .overlay = HostDispInquire(display_, DispItem::kOverlay),
      .owner = this,
      .transparentColour = HostDispInquire(display_, DispItem::kTransparentColour),
      .colours = kOverlayColours,
  });
  drawing_.Reset();
  session.SetImage(source_.get(), displayRecord_.get());
  if (session.Dialog() == nullptr) return;
  // Sent last, so the view already finds the new image in the session when it handles the message.
  if (InteractiveView* view = session.Dialog()->GetContextView())
    view->OnInteractiveMessage(kImageLoadedMessage, nullptr);
}

void CTabImage::ReleaseImage() {
  InteractiveSession* session = GetInteractiveSession();
  // Withdraws the image only if it is still this tab's; one that another tab has published since
  // stays. The null test keeps an empty session from matching an empty tab.
  if (session != nullptr && session->Source() != nullptr && session->Source() == source_.get()) {
    session->WaitForRun();  // its worker may be using our buffers
    session->SetImage(nullptr, nullptr);
  }
  // Freed before the buffers, because displayedBuffer_ is selected into it.
  if (display_ != 0) HostDispFree(display_);
  FreeBufferIfAny(loadedBuffer_);
  FreeBufferIfAny(displayedBuffer_);
  // Keeps a second call, such as the destructor's after ShowEmpty, from freeing the display twice.
  display_ = 0;
  if (imageWindow_) imageWindow_->Detach();
  imageWindow_.reset();
  // drawing_ outlives the window, so it must not keep the pointer.
  drawing_.SetWindow(nullptr);
  source_.reset();
  displayRecord_.reset();
}

// Below 1 the inverse is shown: 0.25 gives "Zoom: 1/4".
void CTabImage::UpdateZoomText() {
  zoomText_.SetText(zoom_ >= 1 ? Formatted(L"Zoom: %d", WholePart(zoom_))
                               : Formatted(L"Zoom: 1/%d", WholePart(1 / zoom_)));
}

// zoom_ changes before SetZoom, which reads the new value from the member and needs the old one to
// scale the selection. Going from 8 to 16 reaches the limit, so the button is disabled.
void CTabImage::OnZoomIn() {
  if (zoom_ < kMaxZoom) {
    const double old = zoom_;
    zoom_ *= 2;
    zoomOut_.SetEnabled(true);
    UpdateZoomText();
    SetZoom(old);
  }
  if (zoom_ == kMaxZoom) zoomIn_.SetEnabled(false);
}

void CTabImage::OnZoomOut() {
  if (zoom_ > kMinZoom) {
    const double old = zoom_;
    zoom_ /= 2;
    zoomIn_.SetEnabled(true);
    UpdateZoomText();
    SetZoom(old);
  }
  if (zoom_ == kMinZoom) zoomOut_.SetEnabled(false);
}

// Fractions are cut off: a side of 101 pixels at zoom 1/2 gives 50.
ui::Size CTabImage::ZoomedSize() const { return {WholePart(imageWidth_ * zoom_), WholePart(imageHeight_ * zoom_)}; }

// Returns the view to the image's top left corner, whatever part was in sight before.
void CTabImage::SetZoom(double old) {
  if (!imageWindow_) return;
  horizontalBar_.SetPosition(0);
  verticalBar_.SetPosition(0);
  imageWindow_->SetBounds(ui::Rect::At({}, ZoomedSize()));
  imageWindow_->Invalidate();
  // Reductions are passed to the host as negative divisors: zoom 4 gives 4, and zoom 0.25 gives
  // -4.
  const double factor = zoom_ >= 1 ? zoom_ : -1 / zoom_;
  HostDispZoom(display_, factor, factor);
  HostDispControl(display_, DispItem::kRefresh, K_DEFAULT);
  if (drawing_.HasSelection()) {
    SelectionRect selection;
    drawing_.GetSelection(selection);
    // The selection is kept in zoomed pixels. Going from zoom 2 to 4 multiplies it by 2, so an
    // edge at 10 moves to 20 and stays on the same image pixel.
    selection.Scale(zoom_ / old);
    drawing_.SetSelection(selection);
  }
  // Has to come last, because it looks at the window's new bounds.
  UpdateScrollBars();
}

// Converts from the frame's coordinates to the tab's: with the frame at x = 3, a window moved to
// -50 is reported at -47. Empty without an image.
ui::Rect CTabImage::ImageWindowInView() const {
  return imageWindow_ ? imageWindow_->Bounds().Moved(imageFrame_.Bounds().Origin()) : ui::Rect{};
}

// First corrects an image that is out of place, as after the frame has grown, then sets the
// ranges. An image smaller than the frame goes back to 0; a larger one that ends short of the
// frame's far edge is pulled up to it. With a frame of 200 and an image of 500, a top of -350
// becomes -300. The caller must make sure there is an image window.
void CTabImage::UpdateScrollBars() {
  const ui::Size frame = imageFrame_.ClientSize();
  const ui::Rect shown = ImageWindowInView();
  const ui::Size zoomed = ZoomedSize();
  if ((zoomed.height < frame.height && shown.top < kMargin) ||
      (zoomed.height > frame.height && shown.bottom < frame.height)) {
    const bool beyond = frame.height - zoomed.height < 0;
    // Subtracting kMargin, the frame's offset in the tab, turns shown.left back into the frame's
    // coordinates, so the horizontal position is kept.
    imageWindow_->MoveTo({shown.left - kMargin, beyond ? frame.height - zoomed.height : 0});
    verticalBar_.SetPosition(beyond ? verticalBar_.Range().Limit() : 0);
  }
  if ((zoomed.width < frame.width && shown.left < kMargin) ||
      (zoomed.width > frame.width && shown.right < frame.width)) {
    const bool beyond = frame.width - zoomed.width < 0;
    imageWindow_->MoveTo({beyond ? frame.width - zoomed.width : 0, imageWindow_->Bounds().top});
    horizontalBar_.SetPosition(beyond ? horizontalBar_.Range().Limit() : 0);
  }
  const auto fit = [](ui::ScrollBar& bar, int frameLength, int zoomedLength) {
    if (frameLength < zoomedLength) {
      const int excess = zoomedLength - frameLength;
      // The page is the visible share of the excess, plus one. A frame of 250 and an image of 500
      // give an excess of 250 and a page of 126.
      const auto page = static_cast<int>(std::ceil(1.0 * frameLength / zoomedLength * excess + 1));
      bar.SetRange({0, excess, page});
      bar.SetEnabled(true);
    } else {
      bar.SetEnabled(false);
    }
  };
  fit(horizontalBar_, frame.width, zoomed.width);
  fit(verticalBar_, frame.height, zoomed.height);
}

// Serves both bars. The bar's position covers less than the full excess, because the page takes
// part of the range, so the window moves by the position plus an offset that grows with it.
void CTabImage::Scroll(ui::ScrollBar& bar, ui::ScrollCode code, int thumbPosition) {
  if (!imageWindow_) return;
  const bool horizontal = &bar == &horizontalBar_;
  const ui::ScrollRange range = bar.Range();
  // Steps grow with the zoom: at 4 a line is 4 and a page 40, while below 1 both are 1.
  const int line = std::max(WholePart(zoom_), 1);
  const int page = WholePart(zoom_) == 0 ? 1 : 10 * WholePart(zoom_);
  // The furthest position the bar can reach: with a maximum of 250 and a page of 126 it is 125.
  const int lastPosition = range.maximum - range.page + 1;
  int position = bar.Position();
  // Set by line steps that run into an end of the range; otherwise it is computed after the
  // switch.
  std::optional<int> offset;
  switch (code) {
    case ui::ScrollCode::kLineBack:
      position -= line;
      if (position < range.minimum) {
        position = range.minimum;
        offset = 0;
      }
      break;
    case ui::ScrollCode::kLineForward:
      position += line;
      if (position > range.maximum - range.page) {
        position = lastPosition;
        offset = range.page;
      }
      break;
    case ui::ScrollCode::kPageBack:
      position = std::max(position - page, range.minimum);
      break;
    case ui::ScrollCode::kPageForward:
      position = std::min(position + page, lastPosition);
      break;
    case ui::ScrollCode::kThumbTrack:
      position = thumbPosition;
      break;
  }
  // An image that is hardly larger than the frame leaves no room for the page, and needs no offset.
  if (!offset) offset = lastPosition == 0 ? 0 : WholePart(std::floor(1.0 * position * range.page / lastPosition));
  // With a page of 126 and a last position of 125, position 50 gets offset 50 (50.4 cut down), and
  // the window moves to -100.
  const int moved = -(position + *offset);
  const ui::Point origin = imageWindow_->Bounds().Origin();
  imageWindow_->MoveTo(horizontal ? ui::Point{moved, origin.y} : ui::Point{origin.x, moved});
  bar.SetPosition(position);
}

// The point must be inside the frame and not beyond the image's right or bottom edge, which
// matters when the image is smaller than the frame. Its left and top need no test, because the
// window starts at or before the frame's corner.
bool CTabImage::IsPointInImage(ui::Point point) const {
  if (!imageWindow_) return false;
  const ui::Rect frame = imageFrame_.Bounds();
  const ui::Rect shown = ImageWindowInView();
  return point.x >= frame.left && point.x <= frame.right && point.y >= frame.top && point.y <= frame.bottom &&
         point.x <= shown.right && point.y <= shown.bottom;
}

// The result is still in zoomed pixels; ShowReadout divides by zoom_ to get image pixels.
ui::Point CTabImage::ViewToImage(ui::Point point) const { return point - ImageWindowInView().Origin(); }

KovId CTabImage::GetOverlayBuffer() const { return HostDispInquire(display_, DispItem::kOverlay); }

bool CTabImage::OnLButtonDown(ui::Point point) {
  if (!imageWindow_ || !IsPointInImage(point)) return false;
  drawing_.DragBegin(ViewToImage(point), zoom_, 0, 0, imageWidth_, imageHeight_);
  // Keeps mouse moves coming when the pointer leaves the tab, so that a drag can go on to the
  // image's edge.
  CaptureMouse();
  return true;
}

bool CTabImage::OnMouseMove(const ui::MouseEvent& event) {
  // Recorded even without an image, because OnSetCursor receives no position of its own.
  lastMouse_ = event.position;
  if (!imageWindow_) return false;
  const bool inImage = IsPointInImage(event.position);
  ui::Point point;
  if (inImage) {
    point = ViewToImage(event.position);
  } else if (drawing_.IsDragging()) {
    const ui::Point outside = ViewToImage(event.position);
    const ui::Size zoomed = ZoomedSize();
    // A drag outside the image sticks to its edge: with a zoomed width of 400, x = 450 becomes
    // 400.
    point = {std::clamp(outside.x, 0, zoomed.width), std::clamp(outside.y, 0, zoomed.height)};
  }
  if (drawing_.IsDragging()) drawing_.DragMove(point);
  if (inImage || drawing_.IsDragging()) ShowReadout(point);
  return true;
}

void CTabImage::ShowReadout(ui::Point point) {
  const double x = point.x / zoom_;
  const double y = point.y / zoom_;
  // A drag held at the far edge fails this test, since 400 at zoom 2 gives x = 200 in an image 200
  // wide. Nothing is read then, and the previous intensity is shown.
  if (0 <= x && x < imageWidth_ && 0 <= y && y < imageHeight_) {
    std::array<uint8_t, kMaxBands> bands{};  // the read-out shows the first
    if (HostBufGet2d(loadedBuffer_, {WholePart(x), WholePart(y), 1, 1}, bands.data(), bands.size())) {
      readoutIntensity = bands[0];
    }
  }
  const int shown = readoutIntensity;
  // Above zoom 1 several screen pixels share an image pixel, so fractions are shown: position 10
  // at zoom 4 reads 2.50. Otherwise whole numbers are enough.
  readout_.SetText(zoom_ > 1 ? Formatted(L" x: %.2f   y: %.2f   I:%d", x, y, shown)
                             : Formatted(L" x: %d   y: %d    I:%d", WholePart(x), WholePart(y), shown));
}

bool CTabImage::OnLButtonUp() {
  if (!imageWindow_ || !drawing_.IsDragging()) return false;
  // Ends at the drag's last point, which OnMouseMove has already clamped to the image, and not at
  // the pointer.
  drawing_.DragEnd(drawing_.GetLastPoint());
  ReleaseMouse();
  return true;
}

ui::Cursor CTabImage::OnSetCursor() const {
  if (IsPointInImage(lastMouse_)) return resources::kImageCursor;
  return ui::Cursor{};
}

// Hides each window and shows it again, the image window before its frame. Without an image the
// first entry is null and is skipped.
void CTabImage::RefreshImageWindow() {
  for (ui::Window* window : {static_cast<ui::Window*>(imageWindow_.get()), static_cast<ui::Window*>(&imageFrame_)}) {
    if (window == nullptr) continue;
    window->SetVisible(false);
    window->SetVisible(true);
  }
}

}  // namespace kov::pat
