// The asset generator: draws every picture of the game in software and writes it as PNG.
// Usage: spindora_make_assets <out-dir> <bold.ttf> <regular.ttf> <picture.png>...
// Shapes are signed distances sampled at pixel centres, so edges are antialiased by coverage;
// texts come from SDL2_ttf. Nothing here needs a display: SDL's video subsystem is never started.

#define SDL_MAIN_HANDLED  // Required for: a plain main() on every platform
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// --- geometry ----------------------------------------------------------------------------------
// Picture space: pixels, origin top left, y down; angles in degrees, clockwise from 3 o'clock.

struct Vec {
  float x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float length(Vec a) { return std::sqrt(dot(a, a)); }
Vec polar(Vec centre, float radius, float degrees) {
  const float a = degrees * kPi / 180;
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

// A region as a signed distance in pixels (negative inside) and a box outside which it is empty.
struct Shape {
  std::function<float(Vec)> distance;
  float x0, y0, x1, y1;
};

Shape circle(Vec c, float r) {
  return {[=](Vec p) { return length(p - c) - r; }, c.x - r, c.y - r, c.x + r, c.y + r};
}

Shape ring(Vec c, float r, float halfWidth) {
  const float out = r + halfWidth;
  return {[=](Vec p) { return std::fabs(length(p - c) - r) - halfWidth; },
          c.x - out, c.y - out, c.x + out, c.y + out};
}

Shape roundedBox(float x0, float y0, float x1, float y1, float radius) {
  const Vec c{(x0 + x1) / 2, (y0 + y1) / 2};
  const Vec half{(x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius};
  return {[=](Vec p) {
            const float qx = std::fabs(p.x - c.x) - half.x, qy = std::fabs(p.y - c.y) - half.y;
            const float outside = length({std::max(qx, 0.f), std::max(qy, 0.f)});
            return outside + std::min(std::max(qx, qy), 0.f) - radius;
          },
          x0, y0, x1, y1};
}

// A stroke from a to b with round caps.
Shape segment(Vec a, Vec b, float halfWidth) {
  return {[=](Vec p) {
            const Vec ab = b - a, ap = p - a;
            const float t = std::clamp(dot(ap, ab) / std::max(dot(ab, ab), 1e-6f), 0.f, 1.f);
            return length(ap - ab * t) - halfWidth;
          },
          std::min(a.x, b.x) - halfWidth, std::min(a.y, b.y) - halfWidth,
          std::max(a.x, b.x) + halfWidth, std::max(a.y, b.y) + halfWidth};
}

// Any simple polygon, convex or not; `rounding` grows it outwards with round corners.
Shape polygon(std::vector<Vec> v, float rounding = 0) {
  float x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0;
  for (const Vec& q : v) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return {[v, rounding](Vec p) {
            float best = dot(p - v[0], p - v[0]);
            float sign = 1;
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
              const Vec e = v[j] - v[i], w = p - v[i];
              const Vec b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.f, 1.f);
              best = std::min(best, dot(b, b));
              const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
            }
            return sign * std::sqrt(best) - rounding;
          },
          x0 - rounding, y0 - rounding, x1 + rounding, y1 + rounding};
}

// Part of a ring with round caps, from `startDegrees` turning clockwise through `sweepDegrees`.
Shape arc(Vec c, float r, float halfWidth, float startDegrees, float sweepDegrees) {
  const Vec capA = polar(c, r, startDegrees), capB = polar(c, r, startDegrees + sweepDegrees);
  const float out = r + halfWidth;
  return {[=](Vec p) {
            const Vec d = p - c;
            float a = std::atan2(d.y, d.x) * 180 / kPi - startDegrees;
            a = std::fmod(std::fmod(a, 360.f) + 360.f, 360.f);
            if (a <= sweepDegrees) return std::fabs(length(d) - r) - halfWidth;
            return std::min(length(p - capA), length(p - capB)) - halfWidth;
          },
          c.x - out, c.y - out, c.x + out, c.y + out};
}

// The edge of a shape as a stroke reaching `halfWidth` to either side of it.
Shape outline(const Shape& s, float halfWidth) {
  return {[s, halfWidth](Vec p) { return std::fabs(s.distance(p)) - halfWidth; },
          s.x0 - halfWidth, s.y0 - halfWidth, s.x1 + halfWidth, s.y1 + halfWidth};
}

// --- colour and canvas -------------------------------------------------------------------------

// Straight (not premultiplied) alpha, every channel 0..1.
struct Color {
  float r, g, b, a;
};
Color hex(uint32_t rgb, float alpha = 1) {
  const auto channel = [rgb](int shift) { return static_cast<float>((rgb >> shift) & 0xff) / 255.f; };
  return {channel(16), channel(8), channel(0), alpha};
}
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

const Color kInk = hex(0x1e2230);        // wheel, balls, dark buttons
const Color kWhite = hex(0xffffff);
const Color kPaperTop = hex(0xf7f9fc);   // light backgrounds, top to bottom
const Color kPaperBottom = hex(0xe2e8f1);
const Color kAccent = hex(0x2f6bd8);     // level tiles, the help picture's tap hints
const Color kAmber = hex(0xf2a93b);
const Color kViolet = hex(0x7b5bd6);
const Color kTeal = hex(0x1f9e8f);
const Color kCoral = hex(0xe5484d);
const Color kCheck = hex(0x2fa35b);
const Color kLossRed = hex(0xe53935);
const Color kWinGreen = hex(0x2e9e4f);

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h), Color{0, 0, 0, 0}) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // A point given in design space (origin bottom left, y up) in this picture's space.
  Vec design(float x, float y) const { return {x, static_cast<float>(h_) - y}; }

  // Source-over with `coverage` (0..1) scaling the source alpha.
  void blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const float sa = c.a * coverage;
    if (sa <= 0) return;
    Color& d = px_[at(x, y)];
    const float da = d.a * (1 - sa), oa = sa + da;
    d = {(c.r * sa + d.r * da) / oa, (c.g * sa + d.g * da) / oa, (c.b * sa + d.b * da) / oa, oa};
  }

  // Fills a shape; `soft` is the width in pixels of the edge ramp (1 = antialiased, more = blur).
  void fill(const Shape& s, Color c, float soft = 1) {
    const float pad = soft / 2 + 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(s.x0 - pad)));
    const int y0 = std::max(0, static_cast<int>(std::floor(s.y0 - pad)));
    const int x1 = std::min(w_, static_cast<int>(std::ceil(s.x1 + pad)));
    const int y1 = std::min(h_, static_cast<int>(std::ceil(s.y1 + pad)));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const float d = s.distance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        blend(x, y, c, std::clamp(0.5f - d / soft, 0.f, 1.f));
      }
    }
  }

  void verticalGradient(Color top, Color bottom) {
    for (int y = 0; y < h_; ++y) {
      const Color c = mix(top, bottom, h_ > 1 ? static_cast<float>(y) / float(h_ - 1) : 0.f);
      for (int x = 0; x < w_; ++x) blend(x, y, c, 1);
    }
  }

  void save(const std::string& path) const {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error("cannot make a surface: " + std::string(SDL_GetError()));
    SDL_LockSurface(surface);
    for (int y = 0; y < h_; ++y) {
      auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
      for (int x = 0; x < w_; ++x) {
        const Color& c = px_[at(x, y)];
        const float channels[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k) {
          row[4 * x + k] = static_cast<uint8_t>(std::lround(std::clamp(channels[k], 0.f, 1.f) * 255));
        }
      }
    }
    SDL_UnlockSurface(surface);
    const int result = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (result != 0) throw std::runtime_error("cannot write " + path + ": " + IMG_GetError());
  }

 private:
  // Where pixel (x, y), inside the canvas, is in px_: rows from the top.
  size_t at(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x);
  }

  int w_, h_;
  std::vector<Color> px_;
};

// --- text --------------------------------------------------------------------------------------

class Fonts {
 public:
  Fonts(std::string bold, std::string regular) : bold_(std::move(bold)), regular_(std::move(regular)) {}
  ~Fonts() {
    for (auto& entry : open_) TTF_CloseFont(entry.second);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  TTF_Font* get(bool bold, int points) {
    const auto key = std::make_pair(bold, points);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    const std::string& file = bold ? bold_ : regular_;
    TTF_Font* font = TTF_OpenFont(file.c_str(), points);
    if (!font) throw std::runtime_error("cannot open font " + file + ": " + TTF_GetError());
    open_[key] = font;
    return font;
  }

 private:
  std::string bold_, regular_;
  std::map<std::pair<bool, int>, TTF_Font*> open_;
};

enum class Align { kCentre, kLeft };

// Draws `text` so that its inked box is centred on `at` (kCentre) or starts at `at.x` and is
// centred on `at.y` (kLeft). Centring on the ink, not the line box, keeps glyphs such as "?"
// optically centred in their buttons. A `wrap` width above 0 breaks the text into lines.
void drawText(Canvas& canvas, TTF_Font* font, const std::string& text, Vec at, Color color,
              Align align = Align::kCentre, int wrap = 0) {
  const SDL_Color white{255, 255, 255, 255};
  TTF_SetFontWrappedAlign(font, align == Align::kCentre ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Surface* raw = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrap))
                              : TTF_RenderUTF8_Blended(font, text.c_str(), white);
  if (!raw) throw std::runtime_error("cannot draw text \"" + text + "\": " + TTF_GetError());
  SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!glyphs) throw std::runtime_error("cannot convert text \"" + text + "\": " + SDL_GetError());

  SDL_LockSurface(glyphs);
  auto alpha = [&](int x, int y) {
    return static_cast<const uint8_t*>(glyphs->pixels)[static_cast<size_t>(y) * static_cast<size_t>(glyphs->pitch) + static_cast<size_t>(4 * x + 3)];
  };
  int ix0 = glyphs->w, iy0 = glyphs->h, ix1 = -1, iy1 = -1;
  for (int y = 0; y < glyphs->h; ++y) {
    for (int x = 0; x < glyphs->w; ++x) {
      if (alpha(x, y) == 0) continue;
      ix0 = std::min(ix0, x), iy0 = std::min(iy0, y), ix1 = std::max(ix1, x), iy1 = std::max(iy1, y);
    }
  }
  if (ix1 >= 0) {
    const float inkW = float(ix1 - ix0 + 1), inkH = float(iy1 - iy0 + 1);
    const int left = static_cast<int>(std::lround(align == Align::kCentre ? at.x - inkW / 2 : at.x)) - ix0;
    const int top = static_cast<int>(std::lround(at.y - inkH / 2)) - iy0;
    for (int y = iy0; y <= iy1; ++y) {
      for (int x = ix0; x <= ix1; ++x) canvas.blend(left + x, top + y, color, alpha(x, y) / 255.f);
    }
  }
  SDL_UnlockSurface(glyphs);
  SDL_FreeSurface(glyphs);
}

// --- shared pieces -----------------------------------------------------------------------------

void lightBackground(Canvas& c) { c.verticalGradient(kPaperTop, kPaperBottom); }

// A soft shadow under a card, then the card with a hairline edge.
void card(Canvas& c, float x0, float y0, float x1, float y1, float radius, Color fill) {
  c.fill(roundedBox(x0 + 2, y0 + 8, x1 - 2, y1 + 8, radius), faded(kInk, 0.16f), 18);
  c.fill(roundedBox(x0, y0, x1, y1, radius), fill);
  c.fill(outline(roundedBox(x0, y0, x1, y1, radius), 0.75f), faded(kInk, 0.10f));
}

// A round button face: the disc and a faint inner ring.
Canvas roundButton(int size, Color face) {
  Canvas c(size, size);
  const float r = static_cast<float>(size) / 2.f;
  c.fill(circle({r, r}, r - 1), face);
  c.fill(ring({r, r}, r * 0.86f, 1.5f), faded(kWhite, 0.35f));
  return c;
}

// An arrow of two strokes pointing along `direction` (+1 right, -1 left) with its tip at `tip`.
void chevron(Canvas& c, Vec tip, float reach, float halfWidth, float direction, Color color) {
  c.fill(segment(tip, tip + Vec{-direction * reach, -reach}, halfWidth), color);
  c.fill(segment(tip, tip + Vec{-direction * reach, reach}, halfWidth), color);
}

// A wheel with pins around it, as the player sees it: lines first, then balls, then the disc.
void wheelWithPins(Canvas& c, Vec centre, float wheelR, float pinR, float ballR, float lineHalf,
                   const std::vector<float>& anglesDegrees) {
  for (float a : anglesDegrees) c.fill(segment(centre, polar(centre, pinR, a), lineHalf), kInk);
  for (float a : anglesDegrees) c.fill(circle(polar(centre, pinR, a), ballR), kInk);
  c.fill(circle(centre, wheelR), kInk);
}

// A level tile: a rounded square with a darker lip along its lower edge.
void tile(Canvas& c, Color face) {
  const float n = float(c.width());
  c.fill(roundedBox(4, 8, n - 4, n - 2, 22), mix(face, kInk, 0.25f));
  c.fill(roundedBox(4, 3, n - 4, n - 7, 22), face);
}

// --- the pictures ------------------------------------------------------------------------------

// 40 x 40: the hit test treats the ball as this whole square, so the disc reaches every edge.
Canvas ball(Fonts&) {
  Canvas c(40, 40);
  c.fill(circle({20, 20}, 20), kInk);
  return c;
}

// 4 x 260: the ball hangs at the lower end, 260 below the wheel centre.
Canvas line(Fonts&) {
  Canvas c(4, 260);
  c.fill(roundedBox(0.5f, 0, 3.5f, 260, 0), kInk);
  return c;
}

// The wheel. The ring of dots lets its turning show; the level number sits in the clear middle.
Canvas wheel(Fonts&) {
  Canvas c(220, 220);
  const Vec centre{110, 110};
  c.fill(circle(centre, 110), kInk);
  for (int k = 0; k < 12; ++k) c.fill(circle(polar(centre, 94, static_cast<float>(k) * 30.f), 4.5f), mix(kInk, kWhite, 0.28f));
  return c;
}

// Full-screen play backgrounds; the faint ring marks the circle on which balls are pinned.
Canvas playBackground(Color top, Color bottom, Color ringColor) {
  Canvas c(720, 1280);
  c.verticalGradient(top, bottom);
  c.fill(ring(c.design(360, 640), 260, 1.5f), ringColor);
  return c;
}
Canvas bg(Fonts&) { return playBackground(kPaperTop, kPaperBottom, faded(kInk, 0.07f)); }
Canvas redbg(Fonts&) {
  return playBackground(mix(kLossRed, kWhite, 0.08f), kLossRed, faded(kWhite, 0.18f));
}
Canvas greenbg(Fonts&) {
  return playBackground(mix(kWinGreen, kWhite, 0.08f), kWinGreen, faded(kWhite, 0.18f));
}

Canvas back(Fonts&) {
  Canvas c = roundButton(90, kInk);
  c.fill(segment({27, 45}, {64, 45}, 4.5f), kWhite);
  chevron(c, {27, 45}, 16, 4.5f, -1, kWhite);
  return c;
}

// The loader stands a 4.8th of the screen height above the bottom, so the picture keeps that
// band clear.
Canvas splash(Fonts& fonts) {
  Canvas c(720, 1280);
  lightBackground(c);
  std::vector<float> angles;
  for (int k = 0; k < 10; ++k) angles.push_back(18 + 36.f * static_cast<float>(k));
  wheelWithPins(c, {360, 480}, 95, 200, 20, 2, angles);
  drawText(c, fonts.get(true, 112), "Spindora", {360, 820}, kInk);
  c.fill(roundedBox(300, 890, 420, 898, 4), kAccent);
  return c;
}

// An arc rather than a full ring, so that the loader's turning shows.
Canvas load(Fonts&) {
  Canvas c(200, 200);
  c.fill(ring({100, 100}, 80, 12), faded(kInk, 0.12f));
  c.fill(arc({100, 100}, 80, 12, -90, 270), kInk);
  return c;
}

// The title sits in the band between the play button and the two upper buttons, clear of their
// pulse (they swell to 1.2 times their size).
Canvas homebg(Fonts& fonts) {
  Canvas c(720, 1280);
  lightBackground(c);
  drawText(c, fonts.get(true, 96), "Spindora", {360, 410}, kInk);
  return c;
}

Canvas play(Fonts&) {
  Canvas c = roundButton(260, kInk);
  // Shifted right of the centre: a triangle's centroid, not its box, should meet the disc's.
  c.fill(polygon({{110, 88}, {110, 172}, {182, 130}}, 8), kWhite);
  return c;
}

Canvas rate(Fonts&) {
  Canvas c = roundButton(130, kAmber);
  std::vector<Vec> star;
  for (int k = 0; k < 10; ++k) star.push_back(polar({65, 68}, k % 2 ? 15.f : 36.f, -90 + 36.f * static_cast<float>(k)));
  c.fill(polygon(star, 2.5f), kWhite);
  return c;
}

Canvas more(Fonts&) {
  Canvas c = roundButton(130, kTeal);
  for (float x : {38.f, 70.f}) {
    for (float y : {38.f, 70.f}) c.fill(roundedBox(x, y, x + 22, y + 22, 5), kWhite);
  }
  return c;
}

Canvas helpButton(Fonts& fonts) {
  Canvas c = roundButton(130, kViolet);
  drawText(c, fonts.get(true, 74), "?", {65, 65}, kWhite);
  return c;
}

Canvas exitIcon(Fonts&) {
  Canvas c = roundButton(130, kCoral);
  c.fill(arc({65, 69}, 28, 5.5f, -50, 280), kWhite);
  c.fill(segment({65, 33}, {65, 63}, 5.5f), kWhite);
  return c;
}

// The help card is shown at 0.87 scale with its close button centred on the top right corner,
// (710, 1270) in this picture's design space, so that corner stays free of content.
Canvas help(Fonts& fonts) {
  Canvas c(720, 1280);
  card(c, 12, 12, 708, 1268, 40, kWhite);
  drawText(c, fonts.get(true, 58), "How to play", {360, 98}, kInk);

  // A small play screen at half scale: design point (x, y) lands on (180 + x/2, 800 - y/2).
  auto mini = [](float x, float y) { return Vec{180 + x / 2, 800 - y / 2}; };
  const Shape screen = roundedBox(180, 160, 540, 800, 24);
  c.fill(screen, hex(0xeef2f7));
  c.fill(outline(screen, 1), faded(kInk, 0.18f));
  // The tap zone: the lower half of the screen, up to the wheel's centre line.
  const Vec zoneTop = mini(0, 640), zoneBottom = mini(720, 120);
  c.fill(roundedBox(zoneTop.x, zoneTop.y, zoneBottom.x, zoneBottom.y, 0), faded(kAccent, 0.13f));
  for (float x = zoneTop.x + 8; x < zoneBottom.x - 8; x += 24) {
    c.fill(segment({x, zoneTop.y}, {std::min(x + 12, zoneBottom.x - 8), zoneTop.y}, 1.5f),
           faded(kAccent, 0.7f));
  }
  wheelWithPins(c, mini(360, 640), 55, 130, 10, 1.5f, {-150, -90, -30});
  const Vec waiting = mini(360, 140), target = mini(360, 380);
  c.fill(circle(waiting, 10), kInk);
  c.fill(segment(waiting + Vec{0, -18}, target + Vec{0, 4}, 2.5f), kAccent);
  c.fill(segment(target + Vec{0, 4}, target + Vec{-9, 15}, 2.5f), kAccent);
  c.fill(segment(target + Vec{0, 4}, target + Vec{9, 15}, 2.5f), kAccent);
  const Vec tap{452, 690};
  c.fill(circle(tap, 11), kAccent);
  c.fill(ring(tap, 21, 2), faded(kAccent, 0.55f));
  c.fill(ring(tap, 31, 2), faded(kAccent, 0.28f));
  drawText(c, fonts.get(true, 26), "Tap here", {258, 690}, kAccent);

  // The three rules, each with an icon.
  TTF_Font* body = fonts.get(false, 32);
  const float iconX = 104, textX = 160;
  const int wrap = 520;

  const Vec r1{iconX, 890};
  c.fill(circle(r1, 30), kAccent);
  c.fill(segment(r1 + Vec{0, 14}, r1 + Vec{0, -13}, 4), kWhite);
  c.fill(segment(r1 + Vec{0, -14}, r1 + Vec{-10, -4}, 4), kWhite);
  c.fill(segment(r1 + Vec{0, -14}, r1 + Vec{10, -4}, 4), kWhite);
  drawText(c, body, "Tap the lower half of the screen to fire the ball", {textX, r1.y}, kInk,
           Align::kLeft, wrap);

  const Vec r2{iconX, 1020};
  c.fill(circle(r2, 30), kCoral);
  c.fill(segment(r2 + Vec{-11, -11}, r2 + Vec{11, 11}, 4), kWhite);
  c.fill(segment(r2 + Vec{-11, 11}, r2 + Vec{11, -11}, 4), kWhite);
  drawText(c, body, "Do not touch other balls", {textX, r2.y}, kInk, Align::kLeft, wrap);

  const Vec r3{iconX, 1140};
  c.fill(circle(r3, 30), kCheck);
  c.fill(segment(r3 + Vec{-13, 1}, r3 + Vec{-4, 10}, 4), kWhite);
  c.fill(segment(r3 + Vec{-4, 10}, r3 + Vec{13, -9}, 4), kWhite);
  drawText(c, body, "Pin every ball to win", {textX, r3.y}, kInk, Align::kLeft, wrap);
  return c;
}

// Drawn over the help card's corner, so a white rim keeps it apart from the card's edge.
Canvas exitButton(Fonts&) {
  Canvas c(80, 80);
  c.fill(circle({40, 40}, 39), kWhite);
  c.fill(circle({40, 40}, 33), kCoral);
  c.fill(segment({28, 28}, {52, 52}, 4.5f), kWhite);
  c.fill(segment({28, 52}, {52, 28}, 4.5f), kWhite);
  return c;
}

Canvas levelbg(Fonts& fonts) {
  Canvas c(720, 1280);
  lightBackground(c);
  drawText(c, fonts.get(true, 60), "Select level", {360, 170}, kInk);
  return c;
}

// One page of the level grid. The cells stand at x = 200, 360, 520 and y = 350 to 930 in design
// space (120 across each), so the card frames exactly that block; the rest stays transparent
// because the ten pages glide side by side.
Canvas panel(Fonts&) {
  Canvas c(720, 1280);
  card(c, 110, c.design(0, 930 + 90).y, 610, c.design(0, 350 - 90).y, 36, faded(kWhite, 0.85f));
  return c;
}

Canvas left(Fonts&) {
  Canvas c = roundButton(120, kInk);
  chevron(c, {45, 60}, 22, 6.5f, -1, kWhite);
  return c;
}

Canvas right(Fonts&) {
  Canvas c = roundButton(120, kInk);
  chevron(c, {75, 60}, 22, 6.5f, 1, kWhite);
  return c;
}

// The game prints the level number (white) on this tile.
Canvas unlock(Fonts&) {
  Canvas c(120, 120);
  tile(c, kAccent);
  return c;
}

Canvas lock(Fonts&) {
  Canvas c(120, 120);
  const Color face = hex(0xc9cfd9), metal = hex(0x687084);
  tile(c, face);
  c.fill(arc({60, 50}, 15, 5, 180, 180), metal);
  c.fill(segment({45, 50}, {45, 60}, 5), metal);
  c.fill(segment({75, 50}, {75, 60}, 5), metal);
  c.fill(roundedBox(35, 57, 85, 92, 7), metal);
  c.fill(circle({60, 71}, 5), face);
  c.fill(segment({60, 71}, {60, 82}, 2.5f), face);
  return c;
}

struct Picture {
  const char* file;
  Canvas (*paint)(Fonts&);
};

const Picture kPictures[] = {
    {"ball.png", ball},           {"line.png", line},
    {"sp.png", wheel},            {"bg.png", bg},
    {"redbg.png", redbg},         {"greenbg.png", greenbg},
    {"back.png", back},           {"Splash-screen.png", splash},
    {"load.png", load},           {"homebg.png", homebg},
    {"play.png", play},           {"rate.png", rate},
    {"more.png", more},           {"help_button.png", helpButton},
    {"exit.png", exitIcon},       {"help.png", help},
    {"exit_button.png", exitButton}, {"levelbg.png", levelbg},
    {"panel.png", panel},         {"left.png", left},
    {"right.png", right},         {"unlock.png", unlock},
    {"lock.png", lock},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <out-dir> <bold.ttf> <regular.ttf> <picture.png>...\n", argv[0]);
    return 2;
  }
  const std::string outDir = argv[1];

  // The build lists the pictures it expects; a name on one side only would go stale silently.
  std::set<std::string> asked(argv + 4, argv + argc), known;
  for (const Picture& p : kPictures) known.insert(p.file);
  bool mismatch = false;
  for (const std::string& name : asked) {
    if (known.count(name)) continue;
    std::fprintf(stderr, "spindora_make_assets: no picture named %s\n", name.c_str());
    mismatch = true;
  }
  for (const std::string& name : known) {
    if (asked.count(name)) continue;
    std::fprintf(stderr, "spindora_make_assets: %s is drawn but not in the build's list\n", name.c_str());
    mismatch = true;
  }
  if (mismatch) return 1;

  if (TTF_Init() != 0) {
    std::fprintf(stderr, "spindora_make_assets: cannot start SDL2_ttf: %s\n", TTF_GetError());
    return 1;
  }
  int status = 0;
  try {
    Fonts fonts(argv[2], argv[3]);
    for (const Picture& p : kPictures) p.paint(fonts).save(outDir + "/" + p.file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "spindora_make_assets: %s\n", e.what());
    status = 1;
  }
  TTF_Quit();
  return status;
}
