// SDL backend, drawing: the director's scenes drawn with SDL2's renderer into a 720 x 1280
// design-space texture, which is then placed on the renderer's output with the GL view's
// no-border mapping. Implements sprites (tint, rotation, uniform scale), TrueType labels and
// button titles (SDL2_ttf, blended), dimmed disabled buttons, the fade and jump-zoom transitions
// and the statistics display. Not implemented: opacity, flipped or non-uniform scale (no node
// of the game uses them).
//
// Image sizes come from the engine's Resources (the file loader of the headless backend), so the
// game places its nodes exactly as in a headless run; this file turns the pictures that loader
// decodes, and the fonts it opens, into textures.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class GLView;
class Node;
class Scene;

namespace sdl {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Renderer {
 public:
  // The design target's size in pixels: one pixel per design unit.
  static constexpr int kTargetWidth = 720;
  static constexpr int kTargetHeight = 1280;
  // The font of the statistics display (the engine's default title font).
  static constexpr const char* kStatsFont = "DejaVuSans.ttf";

  // `renderer` is borrowed and must outlive this object; it needs render-target support.
  // Textures are made on first use and kept until this object goes.
  explicit Renderer(SDL_Renderer* renderer);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False when the design target could not be made; `error()` says why.
  bool ok() const { return target_ != nullptr; }
  const std::string& error() const { return error_; }

  // Draws one frame into the design target: cleared to black, the director's running scene
  // (or both scenes of the transition in progress), then `overlay` (the host's own drawing,
  // through the primitives below), then the statistics when the director shows them.
  void drawFrame(const std::function<void()>& overlay = {});

  // Overlay primitives in design space (origin bottom left); only valid inside drawFrame.
  void fillRect(const Rect& r, Rgba color);
  void strokeRect(const Rect& r, Rgba color, float thickness);
  // `text` in `font` at `points`, centred on `centre`, in `color`.
  void drawText(const std::string& text, const std::string& font, float points, Vec2 centre,
                Color3 color);

  // Clears the renderer's output to black and places the design target on it as `view` maps
  // design space onto its frame (the frame size must be the output's size in pixels). The
  // caller presents.
  void placeOnOutput(const GLView& view);

 private:
  struct Image;
  struct TextKey;
  struct Text;

  // Draws a node tree into the design target under `around`, a design-space transform applied
  // after the tree's own (a transition's move and scale).
  void drawTree(Node* root, const Transform& around = Transform::identity());
  Image* image(const std::string& file);
  SDL_Texture* silhouette(Image* image);
  Text* text(const std::string& font, float points, const std::string& s);
  void drawQuad(SDL_Texture* texture, const Transform& node_to_target, Rect node_rect);
  void drawSprite(Node* node, const Transform& node_to_target);
  void drawNode(Node* node, const Transform& node_to_target);
  void drawScenes();
  void drawStats();
  void evictTexts();

  SDL_Renderer* renderer_;
  SDL_Texture* target_ = nullptr;
  std::string error_;
  std::map<std::string, std::unique_ptr<Image>> images_;
  struct FontCache;
  std::unique_ptr<FontCache> fonts_;
  std::map<std::tuple<std::string, int, std::string>, std::unique_ptr<Text>> texts_;
  long frame_ = 0;  // drawFrame calls, for the text cache's eviction

  // Statistics: real time between frames, averaged over about half a second.
  std::uint64_t last_counter_ = 0;
  double stats_sum_ = 0;
  int stats_frames_ = 0;
  std::string stats_text_;
};

}  // namespace sdl
}  // namespace engine
