// Drawing the node tree with SDL2's renderer: textures and text cached by name, each node drawn
// with its world transform followed by the view's design-to-output mapping, and the transitions
// as extra transforms in design space.
#include "engine/backends/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/backends/headless/file_resources.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/platform/log.h"

namespace engine::sdl {

// A picture as a texture. `darkness` is 1 minus its mean luminance, weighted by alpha: how far a
// tint's multiply falls short of showing the tint's own colour. `opaque`: no pixel lets anything
// through.
struct Renderer::Image {
  SDL_Texture* texture = nullptr;  // null: the file could not be read (logged once)
  SDL_Texture* white = nullptr;    // the same shape in white, made when a tint first needs it
  int width = 0, height = 0;
  float darkness = 0;
  // The picture's alpha, a byte a pixel, kept from its one decoding until `white` is made; empty
  // for a picture too light for a tint ever to need the white pass.
  std::vector<std::uint8_t> alpha;
  bool opaque = false;
  ~Image() {
    if (texture) SDL_DestroyTexture(texture);
    if (white) SDL_DestroyTexture(white);
  }
};

// A line of text rendered in white; a label's colour is a colour-mod of it, so a colour change
// costs nothing and only a new text, font or size renders again.
struct Renderer::Text {
  SDL_Texture* texture = nullptr;  // null for empty text or a font that cannot be read
  int width = 0, height = 0;
  long last_used = 0;
  ~Text() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

struct Renderer::FontCache {
  std::map<std::pair<std::string, int>, TTF_Font*> open;  // null: cannot be read (logged once)
  ~FontCache() {
    for (auto& entry : open)
      if (entry.second) TTF_CloseFont(entry.second);
  }
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStatsPeriod = 0.5;  // seconds over which the statistics average
constexpr std::size_t kTextCacheLimit = 256;
constexpr std::uint8_t kDisabledAlpha = 110;
// Pictures darker than this get the tint's white pass (see drawSprite).
constexpr float kTintPassDarkness = 0.02f;

// Design space (y up, origin bottom left) to the view's frame in pixels (y down, origin top
// left): the view's no-border scale, with the visible area's origin at the frame's lower left.
Transform designToOutput(const GLView& view) {
  const double s = view.getScale();
  const Vec2 origin = view.getVisibleOrigin();
  return {s, 0, 0, -s, -origin.x * s, view.getFrameSize().height + origin.y * s};
}

// A scale about the design area's centre and a shift, both in design space.
Transform aboutCentre(Size design, double scale, double dx, double dy) {
  const double cx = design.width / 2.0, cy = design.height / 2.0;
  return {scale, 0, 0, scale, cx + dx - scale * cx, cy + dy - scale * cy};
}

// Jump-zoom in quarters: the outgoing scene shrinks to half, then jumps away to the left in two
// hops; the incoming one hops in from the right at half size, then grows back. The hops are a
// quarter of the design width high.
constexpr double kJumpHalfScale = 0.5;
double hops(Size design, double q) { return design.width / 4.0 * std::fabs(std::sin(2 * kPi * q)); }

Transform jumpZoomOut(Size design, double p) {
  if (p < 0.25) return aboutCentre(design, 1 - (1 - kJumpHalfScale) * p / 0.25, 0, 0);
  const double q = (p - 0.25) / 0.25;
  return aboutCentre(design, kJumpHalfScale, -design.width * q, hops(design, q));
}

Transform jumpZoomIn(Size design, double p) {
  if (p >= 0.75)
    return aboutCentre(design, kJumpHalfScale + (1 - kJumpHalfScale) * (p - 0.75) / 0.25, 0, 0);
  const double q = (p - 0.5) / 0.25;
  return aboutCentre(design, kJumpHalfScale, design.width * (1 - q), hops(design, q));
}

// Degrees in [0, 360), a hair from a quarter turn taken as one: the software renderer turns
// exact quarter turns pixel for pixel, while the sines of a node's quarter turn miss 0 and 1 by
// a rounding error, which its general path answers with a picture a pixel off.
double snappedDegrees(double degrees) {
  double d = std::fmod(degrees, 360);
  if (d < 0) d += 360;
  const double quarter = std::round(d / 90) * 90;
  if (std::fabs(d - quarter) < 1e-9) d = quarter;
  return d == 360 ? 0 : d;
}

std::uint8_t unitToByte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255));
}

template <typename F>
void forEachPixel(SDL_Surface* s, F f) {
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) f(row[x]);
  }
  SDL_UnlockSurface(s);
}

float darknessOf(SDL_Surface* argb) {
  double weighted = 0, alpha = 0;
  forEachPixel(argb, [&](Uint32& p) {
    const double a = (p >> 24) / 255.0;
    const double lum =
        (0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff)) / 255.0;
    weighted += a * (1 - lum);
    alpha += a;
  });
  return alpha > 0 ? static_cast<float>(weighted / alpha) : 0.f;
}

bool opaqueOf(SDL_Surface* argb) {
  bool opaque = true;
  forEachPixel(argb, [&](Uint32& p) { opaque = opaque && (p >> 24) == 0xff; });
  return opaque;
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, SDL_Surface* s, SDL_BlendMode blend) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, blend);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

void setMods(SDL_Texture* t, Color3 c, std::uint8_t alpha) {
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, alpha);
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer)
    : renderer_(renderer), fonts_(std::make_unique<FontCache>()) {
  if (!TTF_WasInit() && TTF_Init() != 0) log("sdl: SDL2_ttf did not start: %s", TTF_GetError());
  SDL_RendererInfo info{};
  whole_pixels_ =
      SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Renderer::~Renderer() {
  // Textures before the fonts, all while the SDL renderer still exists.
  texts_.clear();
  images_.clear();
  fonts_.reset();
}

// --- caches -----------------------------------------------------------------------------------

// Each picture is decoded once, here, by the file loader, which has checked its header.
Renderer::Image* Renderer::image(const std::string& file) {
  if (auto it = images_.find(file); it != images_.end())
    return it->second->texture ? it->second.get() : nullptr;
  auto entry = std::make_unique<Image>();
  Image* img = entry.get();
  images_.emplace(file, std::move(entry));
  std::string error;
  SDL_Surface* s = FileResources::decodeImage(file, &error);
  if (!s) {
    log("sdl: cannot load image \"%s\": %s", file.c_str(), error.c_str());
    return nullptr;
  }
  img->width = s->w;
  img->height = s->h;
  img->darkness = darknessOf(s);
  if (img->darkness >= kTintPassDarkness) {
    img->alpha.reserve(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    forEachPixel(s, [img](Uint32& p) { img->alpha.push_back(static_cast<std::uint8_t>(p >> 24)); });
  }
  img->opaque = opaqueOf(s);
  img->texture = makeTexture(renderer_, s, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(s);
  if (!img->texture) {
    log("sdl: cannot make a texture of \"%s\": %s", file.c_str(), SDL_GetError());
    return nullptr;
  }
  return img;
}

SDL_Texture* Renderer::silhouette(Image* img) {
  if (img->white || img->alpha.empty()) return img->white;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, img->width, img->height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  std::size_t i = 0;
  forEachPixel(s, [&](Uint32& p) { p = (Uint32{img->alpha[i++]} << 24) | 0x00ffffffu; });
  img->white = makeTexture(renderer_, s, SDL_BLENDMODE_ADD);
  SDL_FreeSurface(s);
  if (img->white) std::vector<std::uint8_t>().swap(img->alpha);
  return img->white;
}

Renderer::Text* Renderer::text(const std::string& font, float points, const std::string& s) {
  const int pt = static_cast<int>(std::lround(points));
  auto key = std::make_tuple(font, pt, s);
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second->last_used = frame_;
    return it->second->texture ? it->second.get() : nullptr;
  }
  auto entry = std::make_unique<Text>();
  Text* t = entry.get();
  t->last_used = frame_;
  texts_.emplace(std::move(key), std::move(entry));
  if (s.empty()) return nullptr;

  auto font_key = std::make_pair(font, pt);
  auto f = fonts_->open.find(font_key);
  if (f == fonts_->open.end()) {
    std::string error;
    TTF_Font* opened = FileResources::openFont(font, pt, &error);
    if (!opened) log("sdl: cannot load font \"%s\": %s", font.c_str(), error.c_str());
    f = fonts_->open.emplace(font_key, opened).first;
  }
  if (!f->second) return nullptr;
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended(f->second, s.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  t->width = surface->w;
  t->height = surface->h;
  t->texture = makeTexture(renderer_, surface, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(surface);
  return t->texture ? t : nullptr;
}

void Renderer::evictTexts() {
  if (texts_.size() <= kTextCacheLimit) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second->last_used < frame_) {
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// --- the node tree ----------------------------------------------------------------------------

Renderer::Cover Renderer::coverOf(const Image* img, std::uint8_t alpha) {
  if (!img->opaque) return Cover::kAsMade;
  return alpha == 255 ? Cover::kOpaque : Cover::kDimmed;
}

// `m` maps the node's space (y up) to output pixels (y down). The texture covers the rectangle
// with its top-left corner at the rectangle's top-left; the two y flips cancel, so what remains
// is a rotation and a uniform scale, which is what SDL_RenderCopyExF draws (clockwise degrees,
// y down) about the centre of the destination.
//
// On the software renderer the destination goes to whole pixels, its size and its place each to
// the nearest: that renderer would truncate its corner and its size, which at a scale just below
// 1 moves a thin line by most of a pixel and thins it by a whole one. Turning about the centre
// keeps a turned picture within half a pixel of where it belongs. A renderer that samples
// (OpenGL and the like) gets the exact destination, as the pictures had when they were drawn
// into a design-sized target: in whole pixels the balls on a turning wheel would advance in
// uneven steps, up to a pixel off their smooth path.
//
// An opaque picture drawn upright is copied without blending: the same pixels, at a fraction of
// the cost for a full-screen background. Turned, it blends, so the corners of its turned
// bounding box keep what lies below.
void Renderer::drawQuad(SDL_Texture* texture, const Transform& m, Rect r, Cover cover) {
  const Vec2 centre = m.apply({r.minX() + r.size.width / 2, r.minY() + r.size.height / 2});
  const double scale = std::hypot(m.a, m.b);
  double w = r.size.width * scale, h = r.size.height * scale;
  double left = centre.x - w / 2, top = centre.y - h / 2;
  if (whole_pixels_) {
    w = std::round(w);
    h = std::round(h);
    left = std::round(centre.x - w / 2);
    top = std::round(centre.y - h / 2);
  }
  const SDL_FRect dst{static_cast<float>(left), static_cast<float>(top), static_cast<float>(w),
                      static_cast<float>(h)};
  const double degrees = snappedDegrees(std::atan2(m.b, m.a) * 180 / kPi);
  const bool upright = degrees == 0;
  if (cover != Cover::kAsMade) {
    SDL_SetTextureBlendMode(
        texture, cover == Cover::kOpaque && upright ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  if (upright) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    return;
  }
  SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, degrees, nullptr, SDL_FLIP_NONE);
}

// Tinted pictures: the colour-mod multiply alone would leave a dark picture nearly black (a red
// ball would read as black), so a non-white tint adds a second, additive pass of the picture's
// white silhouette in the tint scaled by the picture's darkness. A dark picture then shows the
// tint's own colour, a light one stays a plain multiply, and white tints cost nothing extra.
void Renderer::drawSprite(Node* node, const Transform& m) {
  auto* sprite = static_cast<Sprite*>(node);
  Image* img = image(sprite->getTextureName());
  if (!img) return;
  const Color3 tint = node->getColor();
  const Rect r(0, 0, static_cast<float>(img->width), static_cast<float>(img->height));
  setMods(img->texture, tint, 255);
  drawQuad(img->texture, m, r, coverOf(img, 255));
  if (tint == Color3::white() || img->darkness < kTintPassDarkness) return;
  if (SDL_Texture* white = silhouette(img)) {
    const double k = img->darkness;
    setMods(white,
            {unitToByte(tint.r / 255.0 * k), unitToByte(tint.g / 255.0 * k),
             unitToByte(tint.b / 255.0 * k)},
            255);
    drawQuad(white, m, r);
  }
}

void Renderer::drawNode(Node* node, const Transform& m) {
  if (dynamic_cast<Sprite*>(node)) {
    drawSprite(node, m);
  } else if (auto* label = dynamic_cast<Label*>(node)) {
    if (Text* t = text(label->getFontName(), label->getFontSize(), label->getString())) {
      setMods(t->texture, node->getColor(), 255);
      const float top = node->getContentSize().height;
      drawQuad(t->texture, m,
               Rect(0, top - static_cast<float>(t->height), static_cast<float>(t->width),
                    static_cast<float>(t->height)));
    }
  } else if (auto* button = dynamic_cast<Button*>(node)) {
    const std::uint8_t alpha = button->isEnabled() ? 255 : kDisabledAlpha;
    if (Image* img = image(button->getImageName())) {
      setMods(img->texture, node->getColor(), alpha);
      drawQuad(img->texture, m,
               Rect(0, 0, static_cast<float>(img->width), static_cast<float>(img->height)),
               coverOf(img, alpha));
    }
    if (!button->getTitleText().empty()) {
      if (Text* t = text(button->getTitleFontName(), button->getTitleFontSize(),
                         button->getTitleText())) {
        const Size s = node->getContentSize();
        setMods(t->texture, Color3::white(), alpha);
        drawQuad(t->texture, m,
                 Rect((s.width - static_cast<float>(t->width)) / 2,
                      (s.height - static_cast<float>(t->height)) / 2, static_cast<float>(t->width),
                      static_cast<float>(t->height)));
      }
    }
  }
}

namespace {

// Draw order: children below zero, the node, then the rest (ties by order added), as the
// dispatcher sees it, so what is drawn on top is what gets a touch first.
template <typename DrawSelf>
void walk(Node* node, const Transform& parent, const DrawSelf& draw_self) {
  if (!node->isVisible()) return;
  const Transform m = parent * node->nodeToParentTransform();
  const auto& children = node->sortedChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
    walk(children[i].get(), m, draw_self);
  draw_self(node, m);
  for (; i < children.size(); ++i) walk(children[i].get(), m, draw_self);
}

}  // namespace

void Renderer::drawTree(Node* root, const Transform& around) {
  if (!root) return;
  walk(root, design_to_output_ * around, [this](Node* n, const Transform& m) { drawNode(n, m); });
}

void Renderer::drawScenes() {
  Director& director = Director::instance();
  if (!director.isInTransition()) {
    drawTree(director.getRunningScene());
    return;
  }
  const TransitionState& t = director.getTransition();
  const double p = t.progress();
  // The design area covers the whole output (no border), so darkening it is darkening all.
  const auto darken = [this](double level) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, unitToByte(level));
    SDL_RenderFillRect(renderer_, nullptr);
  };
  switch (t.transition.kind) {
    case Transition::Kind::kFade:
      // To black over the first half, from black over the second; at the middle all is black.
      if (p < 0.5) {
        drawTree(t.outgoing);
        darken(p / 0.5);
      } else {
        drawTree(t.incoming);
        darken((1 - p) / 0.5);
      }
      break;
    case Transition::Kind::kJumpZoom:
      if (p < 0.5) {
        drawTree(t.outgoing, jumpZoomOut(design_, p));
      } else {
        drawTree(t.incoming, jumpZoomIn(design_, p));
      }
      break;
    case Transition::Kind::kNone:
      drawTree(t.incoming);
      break;
  }
}

// --- overlay primitives -----------------------------------------------------------------------

void Renderer::fillRect(const Rect& r, Rgba c) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const Vec2 top_left = design_to_output_.apply({r.minX(), r.maxY()});
  const SDL_FRect dst{top_left.x, top_left.y, static_cast<float>(r.size.width * scale_),
                      static_cast<float>(r.size.height * scale_)};
  SDL_RenderFillRectF(renderer_, &dst);
}

void Renderer::strokeRect(const Rect& r, Rgba c, float t) {
  fillRect(Rect(r.minX(), r.minY(), r.size.width, t), c);
  fillRect(Rect(r.minX(), r.maxY() - t, r.size.width, t), c);
  fillRect(Rect(r.minX(), r.minY() + t, t, r.size.height - 2 * t), c);
  fillRect(Rect(r.maxX() - t, r.minY() + t, t, r.size.height - 2 * t), c);
}

void Renderer::drawText(const std::string& s, const std::string& font, float points, Vec2 centre,
                        Color3 color) {
  Text* t = text(font, points, s);
  if (!t) return;
  setMods(t->texture, color, 255);
  const Vec2 at = design_to_output_.apply(centre);
  const double w = t->width * scale_, h = t->height * scale_;
  const SDL_FRect dst{static_cast<float>(at.x - w / 2), static_cast<float>(at.y - h / 2),
                      static_cast<float>(w), static_cast<float>(h)};
  SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

// --- the frame --------------------------------------------------------------------------------

void Renderer::drawStats() {
  // A picture drawn again for the same director frame (a display frame with no step) is not a
  // frame of its own.
  const long director_frame = Director::instance().getFrameCount();
  if (director_frame != last_director_frame_) {
    last_director_frame_ = director_frame;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (last_counter_ != 0) {
      stats_sum_ += static_cast<double>(now - last_counter_) /
                    static_cast<double>(SDL_GetPerformanceFrequency());
      ++stats_frames_;
    }
    last_counter_ = now;
  }
  if (stats_text_.empty() || stats_sum_ >= kStatsPeriod) {
    char line[64];
    if (stats_frames_ > 0) {
      const double frame = stats_sum_ / stats_frames_;
      std::snprintf(line, sizeof line, "%.1f fps  %.2f ms", 1 / frame, frame * 1000);
    } else {
      std::snprintf(line, sizeof line, "-- fps");
    }
    stats_text_ = line;
    stats_sum_ = 0;
    stats_frames_ = 0;
  }
  const std::string& font = Button::getDefaultTitleFont();
  if (font.empty()) return;
  Text* t = text(font, 18, stats_text_);
  if (!t) return;
  const Vec2 origin = Director::instance().getVisibleOrigin();
  const Rect box(origin.x, origin.y, static_cast<float>(t->width + 16),
                 static_cast<float>(t->height + 8));
  fillRect(box, {0, 0, 0, 160});
  drawText(stats_text_, font, 18,
           {box.minX() + box.size.width / 2, box.minY() + box.size.height / 2}, Color3::white());
}

void Renderer::drawFrame(const GLView& view, const std::function<void()>& overlay) {
  ++frame_;
  design_to_output_ = designToOutput(view);
  design_ = view.getDesignResolutionSize();
  scale_ = view.getScale();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  drawScenes();
  if (overlay) overlay();
  if (Director::instance().isDisplayStats()) {
    drawStats();
  } else {
    last_counter_ = 0;  // a pause in the display is not a slow frame
  }
  evictTexts();
}

}  // namespace engine::sdl
