// The interface's overlay: each shown element's image, text and joystick emitted as textured
// triangles in draw order, and the sprite and glyph textures kept in step with the render server.
#include <algorithm>
#include <cmath>

#include "platform/render/RenderService.h"
#include "platform/ui/Button.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiService.h"

namespace shackle {

namespace {

// Works channel by channel, alpha included, so white leaves the other colour unchanged and two
// alphas of 0.5 give 0.25.
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// Compares the generation each texture was built from with its library's current one, so an
// unchanged frame uploads nothing. Update runs it before each build pass, because emitted batches
// carry these texture ids, and once more afterwards for glyphs added during the build.
void UiService::SyncTextures(RenderServer& server) {
  if (textureServer_ != &server) {
    // A new server (the executable handed over its device): every texture is made anew.
    textureServer_ = &server;
    // These ids came from the previous server, so they are forgotten rather than destroyed on the
    // new one.
    spriteTextures_.clear();
    spriteGeneration_ = -1;
    glyphTexture_ = {};
    glyphGeneration_ = -1;
  }
  SpriteLibrary& sprites = *sprites_;
  if (spriteGeneration_ != sprites.Generation()) {
    // The pages are replaced together and pushed in page order, because SpriteArea uses a frame's
    // page number as the index into this list.
    for (TextureId t : spriteTextures_) server.DestroyTexture(t);
    spriteTextures_.clear();
    for (int i = 0; i < sprites.PageCount(); ++i)
      spriteTextures_.push_back(server.CreateTexture(SpriteLibrary::kPageSize, SpriteLibrary::kPageSize, sprites.PagePixels(i)));
    spriteGeneration_ = sprites.Generation();
  }
  FontLibrary& font = *fonts_;
  if (glyphGeneration_ != font.Generation() || !glyphTexture_) {
    if (glyphTexture_) server.DestroyTexture(glyphTexture_);
    glyphTexture_ = server.CreateTexture(font.AtlasWidth(), font.AtlasHeight(), font.AtlasPixels());
    glyphGeneration_ = font.Generation();
    // The whole atlas was just uploaded, pending rows included, so none of them need the partial
    // update below.
    font.ClearDirty();
  } else if (font.Dirty()) {
    // Full-width rows are contiguous in the atlas, at four bytes a pixel. With a 1024-wide atlas
    // and dirty rows 10 up to 14, begin is 40960 and count is 16384.
    int top = font.DirtyTop(), rows = font.DirtyBottom() - top;
    size_t begin = size_t(top) * font.AtlasWidth() * 4, count = size_t(rows) * font.AtlasWidth() * 4;
    server.UpdateTexture(glyphTexture_, 0, top, font.AtlasWidth(), rows,
                         std::span<const uint8_t>(font.AtlasPixels().data() + begin, count));
    font.ClearDirty();
  }
}

// An empty name, an unknown sprite or a page with no texture yet gives a null texture with the
// default 0..1 area and no borders. Callers then still draw, as an untextured rectangle.
UiSpriteArea UiService::SpriteArea(const std::string& name, TextureId& texture, float localPerPixel) {
  UiSpriteArea area;
  texture = {};
  if (name.empty()) return area;
  const SpriteFrame* f = sprites_->Find(name);
  if (!f || size_t(f->page) >= spriteTextures_.size()) return area;
  texture = spriteTextures_[size_t(f->page)];
  const float page = float(SpriteLibrary::kPageSize);
  // On a 1024-pixel page, a frame at x 256 that is 128 wide gets u0 0.25 and u1 0.375.
  area.u0 = float(f->x) / page, area.v0 = float(f->y) / page;
  area.u1 = float(f->x + f->width) / page, area.v1 = float(f->y + f->height) / page;
  for (int i = 0; i < 4; ++i) {
    // Borders keep their sprite pixels on screen at the canvas's reference scale.
    area.border[i] = float(f->border[i]) * localPerPixel;
    // Stays a fraction of the page whatever localPerPixel is, since it measures the texture and
    // not the element.
    area.uvBorder[i] = float(f->border[i]) / page;
  }
  return area;
}

// Call it just before adding geometry: the batch takes the clip that Walk has set for the current
// element.
void UiService::UseTexture(TextureId texture) {
  if (!clip_.on) {
    overlay_.Use(texture);
    return;
  }
  // Whole pixels that cover the clip rectangle's inside.
  int x0 = int(std::lround(clip_.rect.x)), y0 = int(std::lround(clip_.rect.y));
  // The far edges are rounded, not the size, so neighbouring clips share an edge. With x 10.4 and
  // width 5.2 the edges are 10 and 16, a width of 6, where rounding the width alone would give 5.
  int x1 = int(std::lround(clip_.rect.x + clip_.rect.width)), y1 = int(std::lround(clip_.rect.y + clip_.rect.height));
  overlay_.Use(texture, true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void UiService::EmitImage(UiImage& image, const UiRect& rect, const Matrix4& toPixels, Color tint) {
  TextureId texture;
  UiSpriteArea area = SpriteArea(image.Sprite, texture, 1.0f);
  UiRect r = rect;
  if (image.PreserveAspect && texture) {
    // A non-null texture means SpriteArea has already found this frame, so the result is used
    // without a null check.
    const SpriteFrame* f = sprites_->Find(image.Sprite);
    float aspect = float(f->width) / float(f->height);
    // The picture shrinks along the rectangle's longer side and is centred there. A square sprite
    // in a 200 x 100 rectangle becomes 100 wide and moves right by 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f, r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f, r.height = h;
    }
  }
  BuildImageShapes(r, area, image.Type, image.Method, image.Origin, image.Clockwise, image.FillAmount, shapes_);
  // Leaves before UseTexture, so a picture with nothing visible starts no batch.
  if (shapes_.points.empty()) return;
  UseTexture(texture);
  // Marks where this image's indices begin. Exactly six new ones mean a single quad, the only
  // shape tested as a cover, and a later cover replaces an earlier one.
  const uint32_t first = uint32_t(overlay_.indices.size());
  overlay_.AddShapes(shapes_, toPixels, Multiply(image.Tint, tint));
  // A plain opaque panel over the whole screen (the loading screen's) hides all drawn before it.
  if (!texture && overlay_.indices.size() - first == 6 &&
      FindOverlayCover(overlay_.vertices, overlay_.indices, overlay_.commands, first, TargetWidth(), TargetHeight()))
    overlay_.cover = first;
}

// Layout is done in screen pixels, but the quads are cached in local units. A text that only moves
// or changes colour therefore reuses them: the matrix and Tint are applied when the quads are
// added.
void UiService::EmitText(Text& text, const UiRect& rect, const Matrix4& toPixels) {
  FontLibrary& font = *fonts_;
  if (!font.Loaded() || text.Content.empty()) {
    text.shownSize_ = text.FontSize, text.shownLines_ = 0, text.shownBlock_ = {};
    return;
  }
  // Glyphs are rasterised at the size they take on screen, so they stay sharp at any canvas scale.
  Vector3 unitX = toPixels.MultiplyVector({1, 0, 0});
  // The on-screen length of one local x unit, which holds under rotation too: (0, 2) gives 2. The
  // lower bound keeps the divisions below finite when the element is scaled to zero.
  float pixelsPerUnit = std::max(1e-3f, std::sqrt(unitX.x * unitX.x + unitX.y * unitX.y));
  Text::LayoutCache& cache = text.cache_;
  bool same = cache.content == text.Content && cache.boxWidth == rect.width && cache.boxHeight == rect.height &&
              cache.pixelsPerUnit == pixelsPerUnit && cache.fontSize == text.FontSize &&
              cache.alignment == text.Alignment && cache.wrap == text.Wrap && cache.lineSpacing == text.LineSpacing &&
              cache.bestFit == text.BestFit && cache.minSize == text.MinSize && cache.maxSize == text.MaxSize &&
              cache.floorPixels == textFloorPixels_ &&
              cache.atlasGeneration == font.Generation();
  if (!same) {
    std::u32string chars = DecodeUtf8(text.Content);
    TextLayoutOptions o;
    o.boxWidth = rect.width * pixelsPerUnit, o.boxHeight = rect.height * pixelsPerUnit;
    o.alignment = text.Alignment;
    o.wrap = text.Wrap;
    o.lineSpacing = text.LineSpacing;
    // A text small enough on screen to be hard to read grows towards its canvas's legible floor, as far
    // as its own rectangle has room: it never draws smaller than its scaled size, nor spills out of the
    // panel it was laid out in.
    int floorPx = textFloorPixels_;
    int scaledPx = std::max(1, int(std::lround(text.FontSize * pixelsPerUnit)));
    if (text.BestFit) {
      // At 1.5 pixels per unit, sizes 10 to 20 with a floor of 36 search 15 to 36. Including minPx
      // in the maximum keeps the range from inverting.
      int minPx = std::max(1, int(std::lround(text.MinSize * pixelsPerUnit)));
      int maxPx = std::max({minPx, int(std::lround(text.MaxSize * pixelsPerUnit)), floorPx});
      o.pixelSize = BestFitSize(font, chars, o, minPx, maxPx);
    } else {
      // A size of 12 at 1.5 pixels per unit is 18 pixels: a floor of 24 searches 18 to 24, while a
      // floor of 14 leaves it at 18.
      o.pixelSize = floorPx > scaledPx ? BestFitSize(font, chars, o, scaledPx, floorPx) : scaledPx;
    }
    // Converted back to local units only when the size was searched for; otherwise FontSize is
    // reported exactly, without a rounding trip through pixels.
    int size = text.BestFit || o.pixelSize != scaledPx ? int(std::lround(o.pixelSize / pixelsPerUnit)) : text.FontSize;
    LayoutText(font, chars, o, textScratch_);
    text.shownSize_ = size;
    text.shownLines_ = textScratch_.lines;
    text.shownBlock_ = {textScratch_.width / pixelsPerUnit, textScratch_.height / pixelsPerUnit};
    cache.content = text.Content;
    cache.boxWidth = rect.width, cache.boxHeight = rect.height, cache.pixelsPerUnit = pixelsPerUnit;
    cache.fontSize = text.FontSize, cache.alignment = text.Alignment, cache.wrap = text.Wrap;
    cache.lineSpacing = text.LineSpacing, cache.bestFit = text.BestFit;
    cache.minSize = text.MinSize, cache.maxSize = text.MaxSize, cache.floorPixels = textFloorPixels_;
    // Read after the layout, which may itself have grown the atlas, so the key matches the atlas
    // size that the texture coordinates below are divided by.
    cache.atlasGeneration = font.Generation();
    cache.quads.clear();
    float aw = float(font.AtlasWidth()), ah = float(font.AtlasHeight());
    float inv = 1.0f / pixelsPerUnit;
    float left = rect.x, top = rect.y + rect.height;
    for (const PlacedGlyph& g : textScratch_.glyphs) {
      // Glyph offsets run down from the box's top-left corner while local y runs up, hence the
      // subtraction. With top 100, inv 0.5, g.y 10 and a height of 20, the quad spans y 85 to 95.
      float x0 = left + g.x * inv, y1 = top - g.y * inv;
      float x1 = x0 + float(g.glyph->width) * inv, y0 = y1 - float(g.glyph->height) * inv;
      cache.quads.push_back({x0, y0, x1, y1, float(g.glyph->x) / aw, float(g.glyph->y + g.glyph->height) / ah,
                             float(g.glyph->x + g.glyph->width) / aw, float(g.glyph->y) / ah});
    }
  }
  if (cache.quads.empty()) return;
  UseTexture(glyphTexture_);
  for (const Text::GlyphQuad& q : cache.quads)
    overlay_.AddQuad(toPixels, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, text.Tint);
}

// The centre and size are already target pixels, so the quad goes through the identity matrix.
void UiService::EmitSprite(const std::string& sprite, Vector2 centre, float size, Color color) {
  TextureId texture;
  UiSpriteArea area = SpriteArea(sprite, texture, 1.0f);
  UseTexture(texture);
  float h = size * 0.5f;
  // v1 comes before v0 because the first corner is the bottom one and v0 is the sprite's top.
  overlay_.AddQuad(Matrix4::Identity(), centre.x - h, centre.y - h, centre.x + h, centre.y + h, area.u0, area.v1,
                   area.u1, area.v0, color);
}

void UiService::EmitJoystick(Joystick& joystick) {
  if (joystick.HideWhenIdle && !joystick.IsDragged()) return;
  float s = joystick.PixelScale();
  // The base goes first so that the knob is drawn over it.
  EmitSprite(joystick.BaseSprite, joystick.BaseCenterPixels(), joystick.BaseSize * s, joystick.Tint);
  EmitSprite(joystick.KnobSprite, joystick.KnobCenterPixels(), joystick.KnobSize * s, joystick.Tint);
}

// Walk calls this before descending into the children, so they draw over their parent. Within one
// object the image lies under the text, and the joystick is on top.
void UiService::Emit(SceneObject& object, const UiRect& rect) {
  if (!object.GetComponent<RectTransform>()) return;
  const Matrix4& m = object.LocalToWorld();
  if (UiImage* image = object.GetComponent<UiImage>(); image && image->Enabled()) {
    Color tint = Color::White();
    // The button's tint applies only when its picture is this very image; otherwise the image
    // keeps its own colour.
    if (Button* b = object.GetComponent<Button>(); b && b->Enabled() && b->PictureImage() == image) tint = b->CurrentTint();
    EmitImage(*image, rect, m, tint);
  }
  if (Text* text = object.GetComponent<Text>(); text && text->Enabled()) EmitText(*text, rect, m);
  if (Joystick* j = object.GetComponent<Joystick>(); j && j->Enabled()) EmitJoystick(*j);
}
}  // namespace shackle
