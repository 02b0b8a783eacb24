// The GL view: the surface the game draws on, its size in screen pixels (the frame size) and the
// mapping from the application's design space (its design resolution) onto it.
//
// Until the host gives a frame size, the frame is the design resolution (one pixel per design
// unit: a view with no screen, as in a headless run); until the application sets a design
// resolution, it is the frame size.
//
// No-border policy: the design area is scaled by the larger of the two ratios frame/design, so
// it fills the frame with its aspect kept; what overflows is cropped equally on both sides. The
// visible size and origin describe the part of design space that shows.
#pragma once

#include <memory>
#include <string>

#include "engine/core/geometry.h"

namespace engine {

struct GLContextAttrs {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

enum class ResolutionPolicy {
  kNoBorder,  // fill the frame, keep the aspect ratio, crop the overflow equally
};

class GLView {
 public:
  // A new view with the host's frame size (none unless the host set one).
  static std::unique_ptr<GLView> create(const std::string& title);

  // Asked for by the application before any view exists; the SDL backend reads them.
  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();
  // The frame size that new views get (the desktop host sets its window's size here); zero:
  // none.
  static void setDefaultFrameSize(Size size);
  // The context attributes and the default frame size back to their start values.
  static void resetDefaults();

  const std::string& getTitle() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; }

  void setFrameSize(float width, float height);
  Size getFrameSize() const { return frame_; }

  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return design_; }
  // Screen pixels per design unit.
  float getScale() const { return scale_; }
  Size getVisibleSize() const { return visible_size_; }
  Vec2 getVisibleOrigin() const { return visible_origin_; }

  // Screen pixels (origin top left, y down) to design space (origin bottom left) and back.
  Vec2 screenToDesign(Vec2 screen) const;
  Vec2 designToScreen(Vec2 design) const;

  explicit GLView(const std::string& title);

 private:
  void recompute();

  std::string title_;
  // As given; zero: not given. The view works from the effective sizes below.
  Size given_frame_, given_design_;
  Size frame_, design_;
  float scale_ = 1;
  Size visible_size_;
  Vec2 visible_origin_;
};

}  // namespace engine
