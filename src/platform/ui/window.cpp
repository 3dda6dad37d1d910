/*
 * Keeps the tree of windows and carries requests through it. Repaints, focus, capture and text
 * metrics go up the parent links to the open dialog that Root finds, which holds the shared state;
 * painting, hit testing and the search for tab stops go down through the children. Outside an open
 * dialog Root gives null, and such requests do nothing or get a neutral answer. Links to parents
 * and children are plain pointers, so leaving the tree has to clear both sides and tell the
 * dialog.
 */
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/dialog.h"

namespace kov::pat::ui {
namespace {

class NoMetrics final : public Metrics {
 public:
  int Dpi() const override { return kStandardDpi; }
  int LineHeight() const override { return 0; }
  int64_t TextWidth(std::wstring_view) const override { return 0; }
};

// Keeps the top left corner: a rectangle from left 10 to right 4 has width -6 and becomes one of
// width 0 at 10.
Rect WithoutNegativeSize(const Rect& r) {
  return Rect::At(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

}  // namespace

Window::~Window() {
  DetachChildren();
  Unlink();
}

// Leaving the old parent first keeps the window from being listed twice. The bounds are set
// directly, not by SetBounds, so that OnCreate already sees them and OnSize follows once, even
// when the size is unchanged.
void Window::Attach(Window& parent, const Rect& bounds) {
  Detach();
  parent_ = &parent;
  parent.children_.push_back(this);
  parent.tabOrder_.push_back(this);
  bounds_ = WithoutNegativeSize(bounds);
  OnCreate();
  OnSize(SizeType::kRestored, ClientSize());
  Invalidate();
}

// The id and text are set first, for OnCreate to find. The parent does the measuring because this
// window may not be in a dialog yet.
void Window::Attach(Window& parent, const ControlTemplate& control) {
  id_ = control.id;
  text_ = control.text;
  Attach(parent, parent.Measure().FromDialogUnits(control.bounds));
}

void Window::Detach() {
  if (!IsAttached()) return;
  OnDestroy();
  DetachChildren();
  Unlink();
}

// Each Detach erases the child from children_, which shortens the list until the loop ends; an
// iterator over it would not survive that.
void Window::DetachChildren() {
  while (!children_.empty()) children_.back()->Detach();
}

// The parent link goes last: Invalidate needs it to map the vacated area, and Root needs it to
// find the dialog that must forget this window.
void Window::Unlink() {
  if (!IsAttached()) return;
  Invalidate();
  if (Dialog* root = Root()) root->Forget(*this);
  std::erase(parent_->children_, this);
  std::erase(parent_->tabOrder_, this);
  parent_ = nullptr;
}

Dialog* Window::Root() const {
  return parent_ != nullptr ? parent_->Root() : const_cast<Window*>(this)->AsOpenDialog();
}

const Metrics& Window::Measure() const {
  static const NoMetrics kNoMetrics;
  if (const Dialog* root = Root()) return root->loop_->Desktop();
  return kNoMetrics;
}

void Window::SetText(std::wstring_view text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
}

void Window::ReplaceText(size_t position, size_t count, std::wstring_view text) {
  text_.replace(position, count, text);
  Invalidate();
}

// The first Invalidate covers the old place and the second the new one. Whether the size changed
// has to be worked out before bounds_ is overwritten.
void Window::SetBounds(const Rect& bounds) {
  const Rect wanted = WithoutNegativeSize(bounds);
  if (wanted == bounds_) return;
  const bool resized = wanted.Extent() != ClientSize();
  Invalidate();
  bounds_ = wanted;
  Invalidate();
  if (resized && (IsAttached() || Root() != nullptr)) OnSize(SizeType::kRestored, ClientSize());
}

// Adds each origin on the way up, but not that of the topmost window. With a window at (10, 20) in
// a parent at (5, 5) below the root, (1, 2) becomes (11, 22), then (16, 27).
Point Window::ToRoot(Point point) const {
  return parent_ == nullptr ? point : parent_->ToRoot(point + bounds_.Origin());
}

void Window::Raise() {
  if (!IsAttached()) return;
  std::erase(parent_->children_, this);
  parent_->children_.push_back(this);
  Invalidate();
}

void Window::Lower() {
  if (!IsAttached()) return;
  std::erase(parent_->children_, this);
  parent_->children_.insert(parent_->children_.begin(), this);
  Invalidate();
}

void Window::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) WithdrawFromInput();
  Invalidate();
}

void Window::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) WithdrawFromInput();
  Invalidate();
}

// Descendants count too: a hidden or disabled container must not leave the capture or the focus
// with a window inside it.
void Window::WithdrawFromInput() {
  Dialog* root = Root();
  if (root == nullptr) return;
  if (root->capture_ != nullptr && root->capture_->IsWithin(*this)) root->MoveCapture(nullptr);
  if (root->focus_ != nullptr && root->focus_->IsWithin(*this)) root->MoveFocus(nullptr);
}

bool Window::IsWithin(const Window& ancestor) const {
  return this == &ancestor || (parent_ != nullptr && parent_->IsWithin(ancestor));
}

bool Window::IsShowing() const { return visible_ && (parent_ != nullptr ? parent_->IsShowing() : Root() != nullptr); }

// Clips at every level. A child 50 wide at x 80 in a parent 100 wide asks for 80 to 130, of which
// 80 to 100 goes further up.
void Window::Invalidate(const Rect& area) {
  const Rect inside = area.Intersection(ClientRect());
  if (inside.IsEmpty()) return;
  if (parent_ != nullptr) {
    parent_->Invalidate(inside.Moved(bounds_.Origin()));
  } else if (Dialog* root = Root()) {
    root->invalidArea_ = root->invalidArea_.Union(inside);
  }
}

void Window::SetFocus() {
  if (Dialog* root = Root()) root->MoveFocus(this);
}

bool Window::HasFocus() const {
  const Dialog* root = Root();
  return root != nullptr && root->focus_ == this;
}

void Window::CaptureMouse() {
  if (Dialog* root = Root()) root->MoveCapture(this);
}

void Window::ReleaseMouse() {
  // Clears the field without MoveCapture, as OnCaptureLost is kept for captures that end in
  // another way.
  if (HasCapture()) Root()->capture_ = nullptr;
}

bool Window::HasCapture() const {
  const Dialog* root = Root();
  return root != nullptr && root->capture_ == this;
}

Point Window::MousePosition() const {
  const Dialog* root = Root();
  return root == nullptr ? Point{} : FromRoot(root->mousePosition_);
}

// Children are painted in list order, so later ones cover earlier ones. Each gets a painter
// narrowed to its bounds, and one with nothing left to paint is skipped with its whole subtree.
void Window::ForwardToDefaultProc(Painter& painter) {
  OnPaint(painter);
  for (Window* child : children_) {
    Painter inner = painter.Within(child->bounds_);
    if (child->visible_ && !inner.Clip().IsEmpty()) child->ForwardToDefaultProc(inner);
  }
  OnPaintOverChildren(painter);
}

// Searches from the top-most child down, the reverse of painting, and settles on the first match
// without trying the siblings behind it. For a child at (10, 10), the point (30, 40) goes on as
// (20, 30).
Window& Window::InputTargetAt(Point point) {
  for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
    Window& window = **child;
    if (window.visible_ && window.enabled_ && window.bounds_.Contains(point)) {
      return window.InputTargetAt(point - window.bounds_.Origin());
    }
  }
  return *this;
}

// Appends a window before its descendants. A hidden or disabled one is passed over with all below
// it.
void Window::CollectTabStops(std::vector<Window*>& stops) {
  for (Window* child : tabOrder_) {
    if (!child->visible_ || !child->enabled_) continue;
    if (child->TakesFocus()) stops.push_back(child);
    child->CollectTabStops(stops);
  }
}

}  // namespace kov::pat::ui
