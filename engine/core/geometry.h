// Points, sizes, rectangles, colours and 2D affine transforms in design-space units.
// Coordinates are single-precision like every value the game stores; transforms are composed in
// double precision and rounded once, when a point comes out.
#pragma once

#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;
  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator-() const { return {-x, -y}; }
  bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
  bool operator!=(Vec2 o) const { return !(*this == o); }
};

struct Size {
  float width = 0;
  float height = 0;
  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  bool operator==(Size o) const { return width == o.width && height == o.height; }
};

struct Rect {
  Vec2 origin;  // lower-left corner
  Size size;
  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  // Edges count as inside: rectangles that only touch intersect.
  bool intersectsRect(const Rect& o) const {
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
  }
  bool containsPoint(Vec2 p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
};

struct Color3 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  bool operator==(Color3 o) const { return r == o.r && g == o.g && b == o.b; }
  static Color3 white() { return {255, 255, 255}; }
  static Color3 red() { return {255, 0, 0}; }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Transform identity() { return {}; }
  // this applied after `inner`
  Transform operator*(const Transform& inner) const {
    return {a * inner.a + c * inner.b,       b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,       b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  Transform inverse() const {
    const double det = a * d - b * c;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  Vec2 apply(Vec2 p) const {
    return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty)};
  }
};

}  // namespace engine
