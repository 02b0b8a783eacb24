// The no-border mapping between design space and the frame.
#include "engine/director/gl_view.h"

#include <algorithm>

namespace engine {

namespace {
GLContextAttrs g_context_attrs;
Size g_default_frame;

bool hasArea(Size s) { return s.width > 0 && s.height > 0; }
}  // namespace

std::unique_ptr<GLView> GLView::create(const std::string& title) {
  return std::make_unique<GLView>(title);
}

// The default frame is copied here, so a later setDefaultFrameSize affects only views made
// afterwards.
GLView::GLView(const std::string& title) : title_(title), given_frame_(g_default_frame) {
  recompute();
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_context_attrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return g_context_attrs; }
void GLView::setDefaultFrameSize(Size size) { g_default_frame = size; }
void GLView::resetDefaults() {
  g_context_attrs = {};
  g_default_frame = {};
}

void GLView::setFrameSize(float width, float height) {
  given_frame_ = {width, height};
  recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
  given_design_ = {width, height};
  recompute();
}

void GLView::recompute() {
  // Each size stands in for the other when it is missing: with only a 480x320 design given, the
  // frame is 480x320 too and the scale is 1.
  frame_ = hasArea(given_frame_) ? given_frame_ : given_design_;
  design_ = hasArea(given_design_) ? given_design_ : frame_;
  // Neither size has an area: a scale of 1 avoids dividing by zero here and in screenToDesign.
  if (frame_.width <= 0 || frame_.height <= 0 || design_.width <= 0 || design_.height <= 0) {
    scale_ = 1;
    visible_size_ = design_;
    visible_origin_ = {};
    return;
  }
  const double sx = static_cast<double>(frame_.width) / design_.width;
  const double sy = static_cast<double>(frame_.height) / design_.height;
  // The larger ratio fills the frame. A 1920x1080 frame over a 1024x768 design gives 1.875 and
  // 1.40625, so s is 1.875, the visible size 1024x576 and the origin (0, 96).
  const double s = std::max(sx, sy);
  scale_ = static_cast<float>(s);
  const double vw = frame_.width / s, vh = frame_.height / s;
  visible_size_ = {static_cast<float>(vw), static_cast<float>(vh)};
  visible_origin_ = {static_cast<float>((design_.width - vw) / 2),
                     static_cast<float>((design_.height - vh) / 2)};
}

// The y axis flips, so height is measured up from the frame's bottom: with a 1920x1080 frame and a
// 1024x768 design, screen (960, 540) gives (512, 96 + 288), the design's centre.
Vec2 GLView::screenToDesign(Vec2 screen) const {
  const double s = scale_;
  return {static_cast<float>(visible_origin_.x + screen.x / s),
          static_cast<float>(visible_origin_.y + (frame_.height - screen.y) / s)};
}

Vec2 GLView::designToScreen(Vec2 design) const {
  const double s = scale_;
  return {static_cast<float>((design.x - visible_origin_.x) * s),
          static_cast<float>(frame_.height - (design.y - visible_origin_.y) * s)};
}

}  // namespace engine
