/*
 * Plain values that are copied freely and own nothing. Their defaults are chosen to be neutral:
 * zero points and sizes, the identity transform, opaque white and premultiplied blending.
 * Comparisons are exact, member by member, with no tolerance for float rounding.
 */
#pragma once
// Small value types of the engine: points, sizes, rectangles, affine transforms, colours and blending.
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    // Inequality is the negation of equality here and in the types below, so a new member needs
    // adding to operator== alone.
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// The origin is taken as the corner with the smallest coordinates and nothing normalizes it. With
// a negative width getMaxX falls below getMinX and containsPoint is false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }
    // All four edges count as inside, so a point on the border shared by two neighbouring
    // rectangles is in both.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles are apart only when one ends strictly before the other begins; touching edges
    // count as intersecting. For x ranges 0 to 10 and 10 to 20 the test 10 < 10 fails, so they
    // meet.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// x' = a x + c y + tx, y' = b x + d y + ty
struct AffineTransform {
    // Brace lists such as the ones returned below fill these in this order.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static AffineTransform identity() { return {}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `this` first, then `parent`.
    AffineTransform concat(const AffineTransform& parent) const {
        // Found by putting this transform's result into the parent's formula, so order matters.
        // Scaling by 2 and then moving by 10 in x gives a = 2, tx = 10 and takes x = 1 to 12;
        // moving first and then scaling gives tx = 10 * 2 = 20 and takes it to 22.
        const AffineTransform& t = *this;
        const AffineTransform& p = parent;
        return {t.a * p.a + t.b * p.c, t.a * p.b + t.b * p.d,          t.c * p.a + t.d * p.c,
                t.c * p.b + t.d * p.d, t.tx * p.a + t.ty * p.c + p.tx, t.tx * p.b + t.ty * p.d + p.ty};
    }
    AffineTransform invert() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; the identity comes back in its
        // place, and the caller gets no other sign.
        if (det == 0) return {};
        float inv = 1.0f / det;
        // For a = d = 2 and tx = 10, det is 4 and inv 0.25, giving a = 0.5 and tx = 0.25 * (0 - 2
        // * 10) = -5; x = 12 goes back to 1.
        return {inv * d, -inv * b, -inv * c, inv * a, inv * (c * ty - d * tx), inv * (b * tx - a * ty)};
    }
    Rect applyToRect(const Rect& r) const;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static Color3B white() { return {255, 255, 255}; }
    static Color3B black() { return {0, 0, 0}; }
    static Color3B red() { return {255, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4B() = default;
    Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Blend factors carry the GL values the game's data uses.
namespace blend {
constexpr unsigned ZERO = 0;
constexpr unsigned ONE = 1;
constexpr unsigned SRC_ALPHA = 0x0302;
constexpr unsigned ONE_MINUS_SRC_ALPHA = 0x0303;
} // namespace blend

// The default suits colours already multiplied by their alpha. Straight-alpha pixels need
// SRC_ALPHA as the source factor, or half-transparent ones add their full colour.
struct BlendFunc {
    unsigned src = blend::ONE;
    unsigned dst = blend::ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    // Looks at the destination factor alone, so ONE, ONE counts as additive just as additive()
    // does.
    bool isAdditive() const { return dst == blend::ONE; }
    static BlendFunc alphaPremultiplied() { return {blend::ONE, blend::ONE_MINUS_SRC_ALPHA}; }
    static BlendFunc alphaNonPremultiplied() { return {blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA}; }
    static BlendFunc additive() { return {blend::SRC_ALPHA, blend::ONE}; }
};

// The angle is multiplied before dividing: 90 degrees gives about 1.5708.
inline float degreesToRadians(float deg) { return deg * 3.14159265358979323846f / 180.0f; }
inline float radiansToDegrees(float rad) { return rad * 180.0f / 3.14159265358979323846f; }

// How text sits in its box.
enum class TextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Center, Bottom };

} // namespace eng
