// SDL backend, drawing: the director's scenes drawn with SDL2's renderer straight onto its
// output, each picture placed through the GL view's design-to-screen mapping (no-border: scaled
// by the larger ratio, the overflow cropped equally), so no full-screen copy is ever made.
// Implements sprites (tint, rotation, uniform scale), TrueType labels and button titles
// (SDL2_ttf, blended), dimmed disabled buttons, the fade and jump-zoom transitions and the
// statistics display. Not implemented: opacity, flipped or non-uniform scale (no node of the
// game uses them).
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
  // `renderer` is borrowed and must outlive this object. Textures are made on first use and
  // kept until this object goes.
  explicit Renderer(SDL_Renderer* renderer);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws one frame onto the renderer's output as `view` maps design space onto its frame (the
  // frame size must be the output's size in pixels): cleared to black, the director's running
  // scene (or both scenes of the transition in progress), then `overlay` (the host's own
  // drawing, through the primitives below), then the statistics when the director shows them,
  // in the default button-title font (none set: no statistics). The caller presents.
  void drawFrame(const GLView& view, const std::function<void()>& overlay = {});

  // Overlay primitives in design space (origin bottom left); only valid inside drawFrame.
  void fillRect(const Rect& r, Rgba color);
  void strokeRect(const Rect& r, Rgba color, float thickness);
  // `text` in `font` at `points`, centred on `centre`, in `color`.
  void drawText(const std::string& text, const std::string& font, float points, Vec2 centre,
                Color3 color);

 private:
  struct Image;
  struct TextKey;
  struct Text;

  // Draws a node tree onto the output under `around`, a design-space transform applied after
  // the tree's own (a transition's move and scale).
  void drawTree(Node* root, const Transform& around = Transform::identity());
  Image* image(const std::string& file);
  SDL_Texture* silhouette(Image* image);
  Text* text(const std::string& font, float points, const std::string& s);
  // How a texture's pixels meet what lies below. kAsMade: the texture's own blend mode (text,
  // silhouettes, pictures with see-through pixels). An opaque picture is kOpaque at full alpha
  // (it may replace what lies below where it lands upright) and kDimmed when drawn see-through.
  enum class Cover { kAsMade, kOpaque, kDimmed };
  static Cover coverOf(const Image* image, std::uint8_t alpha);
  void drawQuad(SDL_Texture* texture, const Transform& node_to_output, Rect node_rect,
                Cover cover = Cover::kAsMade);
  void drawSprite(Node* node, const Transform& node_to_output);
  void drawNode(Node* node, const Transform& node_to_output);
  void drawScenes();
  void drawStats();
  void evictTexts();

  SDL_Renderer* renderer_;
  // Pictures go to whole pixels (the software renderer) or exactly where they belong (a renderer
  // that samples); see drawQuad.
  bool whole_pixels_ = true;
  // The frame being drawn: design space to output pixels, the design size, pixels per unit.
  Transform design_to_output_;
  Size design_;
  double scale_ = 1;
  std::map<std::string, std::unique_ptr<Image>> images_;
  struct FontCache;
  std::unique_ptr<FontCache> fonts_;
  std::map<std::tuple<std::string, int, std::string>, std::unique_ptr<Text>> texts_;
  long frame_ = 0;  // drawFrame calls, for the text cache's eviction

  // Statistics: real time between the director's frames, averaged over about half a second.
  std::uint64_t last_counter_ = 0;
  long last_director_frame_ = -1;
  double stats_sum_ = 0;
  int stats_frames_ = 0;
  std::string stats_text_;
};

}  // namespace sdl
}  // namespace engine
