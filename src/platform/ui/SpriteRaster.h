// Drawing sprite recipes into pixels: shapes with signed distances (antialiased edges), solid or
// gradient fills, inner outlines, and text glyphs from the interface font. Internal to src/platform/ui.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace shackle {

class FontLibrary;

struct SpritePaint {
  enum class Kind { Solid, Vertical, Horizontal, Radial } kind = Kind::Solid;
  Color from = Color::White(), to = Color::White();  // vertical: top to bottom; radial: centre to edge
};

struct SpriteShape {
  enum class Type { Rect, Circle, Ellipse, Ring, Star, Polygon, Arrow, Line, Text } type = Type::Rect;
  // Pixels of the sprite, origin top-left, y down.
  float x = 0, y = 0, width = 0, height = 0;  // rect; text: its box
  float radius = 0;                           // rect corners, circle, ring, star (outer)
  Vector2 center, radii;                      // circle, ring, star, ellipse
  float inner = 0.5f;                         // star: inner radius as a fraction of the outer one
  int points = 5;                             // star
  float rotation = 0;                         // star, degrees
  float lineWidth = 8;                        // ring band, line and arrow shaft
  float headWidth = 0, headLength = 0;        // arrow
  std::vector<Vector2> vertices;              // polygon; line and arrow: from, to
  std::string text;
  float textSize = 32;
  bool hasFill = true;
  SpritePaint fill;
  float outlineWidth = 0;
  Color outlineColor = Color::Black();
  float opacity = 1;
};

// Multiplies every length and position of the shapes by factor: the same picture, drawn larger or smaller.
void ScaleShapes(std::vector<SpriteShape>& shapes, float factor);

// Draws the shapes in order over a transparent width x height RGBA8 image (rows top first).
void RasterizeSprite(const std::vector<SpriteShape>& shapes, int width, int height, FontLibrary* font,
                     std::vector<uint8_t>& rgba);

}  // namespace shackle
