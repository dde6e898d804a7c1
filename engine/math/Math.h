// Small value types shared by every room of the engine: vectors, rotations, colours, rectangles.
// All are plain aggregates; nothing here allocates or touches global state.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Engine
{

constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

/// A vector counts as zero when its squared length is below this.
constexpr float ZeroSqrLength = 1e-10f;

struct Vec2
{
    float X = 0, Y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : X(x), Y(y) {}

    constexpr Vec2 operator+(Vec2 o) const { return {X + o.X, Y + o.Y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {X - o.X, Y - o.Y}; }
    constexpr Vec2 operator-() const { return {-X, -Y}; }
    constexpr Vec2 operator*(float s) const { return {X * s, Y * s}; }
    constexpr Vec2 operator/(float s) const { return {X / s, Y / s}; }
    Vec2& operator+=(Vec2 o)
    {
        X += o.X;
        Y += o.Y;
        return *this;
    }
    Vec2& operator-=(Vec2 o)
    {
        X -= o.X;
        Y -= o.Y;
        return *this;
    }
    Vec2& operator*=(float s)
    {
        X *= s;
        Y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float SqrLength() const { return X * X + Y * Y; }
    float Length() const { return std::sqrt(SqrLength()); }
    /// Unit vector in the same direction, or zero for a (near) zero vector.
    Vec2 Normalized() const
    {
        float l = Length();
        return l > 1e-5f ? Vec2{X / l, Y / l} : Vec2{};
    }
    constexpr bool IsZero() const { return SqrLength() < ZeroSqrLength; }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.X * b.X + a.Y * b.Y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    /// Unsigned angle between two vectors in degrees (0..180).
    static float Angle(Vec2 a, Vec2 b)
    {
        float d = std::sqrt(a.SqrLength() * b.SqrLength());
        if (d < 1e-15f) return 0.0f;
        return std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Rad2Deg;
    }
    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
    static constexpr Vec2 Up() { return {0, 1}; }
    static constexpr Vec2 Right() { return {1, 0}; }
};
constexpr Vec2 operator*(float s, Vec2 v)
{
    return v * s;
}

struct Vec3
{
    float X = 0, Y = 0, Z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x, float y, float z = 0) : X(x), Y(y), Z(z) {}
    constexpr Vec3(Vec2 v, float z = 0) : X(v.X), Y(v.Y), Z(z) {}

    constexpr Vec2 XY() const { return {X, Y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
    constexpr Vec3 operator-() const { return {-X, -Y, -Z}; }
    constexpr Vec3 operator*(float s) const { return {X * s, Y * s, Z * s}; }
    constexpr Vec3 operator/(float s) const { return {X / s, Y / s, Z / s}; }
    Vec3& operator+=(Vec3 o)
    {
        X += o.X;
        Y += o.Y;
        Z += o.Z;
        return *this;
    }
    Vec3& operator-=(Vec3 o)
    {
        X -= o.X;
        Y -= o.Y;
        Z -= o.Z;
        return *this;
    }
    Vec3& operator*=(float s)
    {
        X *= s;
        Y *= s;
        Z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float SqrLength() const { return X * X + Y * Y + Z * Z; }
    float Length() const { return std::sqrt(SqrLength()); }
    Vec3 Normalized() const
    {
        float l = Length();
        return l > 1e-5f ? Vec3{X / l, Y / l, Z / l} : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b)
    {
        return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.X * b.X, a.Y * b.Y, a.Z * b.Z}; }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v)
{
    return v * s;
}

/// A rotation as a unit quaternion. Rotations about Z (the screen normal) are the common case:
/// a positive angle turns counter-clockwise when looking at the screen.
struct Quat
{
    float X = 0, Y = 0, Z = 0, W = 1;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    /// Rotation by `degrees` about the Z axis.
    static Quat FromZ(float degrees)
    {
        float h = degrees * Deg2Rad * 0.5f;
        return {0, 0, std::sin(h), std::cos(h)};
    }
    static Quat AxisAngle(Vec3 axis, float degrees)
    {
        Vec3 a = axis.Normalized();
        float h = degrees * Deg2Rad * 0.5f, s = std::sin(h);
        return {a.X * s, a.Y * s, a.Z * s, std::cos(h)};
    }
    /// The rotation that turns +Y (the "up" axis) onto `dir` about Z.
    static Quat LookUp(Vec2 dir) { return FromZ(std::atan2(-dir.X, dir.Y) * Rad2Deg); }
    /// Angle about Z in degrees (-180..180], exact for pure Z rotations.
    float ZDegrees() const
    {
        float siny = 2.0f * (W * Z + X * Y), cosy = 1.0f - 2.0f * (Y * Y + Z * Z);
        return std::atan2(siny, cosy) * Rad2Deg;
    }
    Quat operator*(const Quat& q) const
    {
        return {W * q.X + X * q.W + Y * q.Z - Z * q.Y, W * q.Y - X * q.Z + Y * q.W + Z * q.X,
                W * q.Z + X * q.Y - Y * q.X + Z * q.W, W * q.W - X * q.X - Y * q.Y - Z * q.Z};
    }
    Vec3 Rotate(Vec3 v) const
    {
        Vec3 u{X, Y, Z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * W + Vec3::Cross(u, t);
    }
    Quat Inverse() const { return {-X, -Y, -Z, W}; }
    Quat Normalized() const
    {
        float l = std::sqrt(X * X + Y * Y + Z * Z + W * W);
        return l > 1e-9f ? Quat{X / l, Y / l, Z / l, W / l} : Identity();
    }
    static float Dot(const Quat& a, const Quat& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W; }
    /// Normalised linear interpolation along the shorter arc; t is clamped to 0..1.
    static Quat Lerp(const Quat& a, const Quat& b, float t)
    {
        t = std::clamp(t, 0.0f, 1.0f);
        float s = Dot(a, b) < 0 ? -1.0f : 1.0f;
        Quat r{a.X + (b.X * s - a.X) * t, a.Y + (b.Y * s - a.Y) * t, a.Z + (b.Z * s - a.Z) * t,
               a.W + (b.W * s - a.W) * t};
        return r.Normalized();
    }
    bool operator==(const Quat&) const = default;
};

struct Color
{
    float R = 1, G = 1, B = 1, A = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// From 0xRRGGBB or 0xRRGGBBAA (when `withAlpha`).
    static constexpr Color Hex(uint32_t v, bool withAlpha = false)
    {
        if (!withAlpha) v = (v << 8) | 0xFFu;
        return {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
                (v & 0xFF) / 255.0f};
    }
    static constexpr Color Lerp(Color a, Color b, float t)
    {
        return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
    }
    constexpr Color WithAlpha(float a) const { return {R, G, B, a}; }
};

struct Rect
{
    float X = 0, Y = 0, W = 0, H = 0; ///< X,Y is the minimum corner
    constexpr bool Contains(Vec2 p) const { return p.X >= X && p.X <= X + W && p.Y >= Y && p.Y <= Y + H; }
    constexpr Vec2 Center() const { return {X + W * 0.5f, Y + H * 0.5f}; }
    constexpr Vec2 Min() const { return {X, Y}; }
    constexpr Vec2 Max() const { return {X + W, Y + H}; }
    constexpr bool operator==(const Rect&) const = default;
};

namespace Mathf
{
inline float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v)
{
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float cur, float target, float maxDelta)
{
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
/// Rounds to the nearest integer, sending exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline double RoundHalfEven(double v);
/// Values beyond the int range give its nearest end, NaN gives 0 (a plain cast would be undefined).
inline int RoundToInt(float v)
{
    const double r = RoundHalfEven(static_cast<double>(v));
    if (!(r == r)) return 0;
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}
inline double RoundHalfEven(double v)
{
    double r = std::floor(v), d = v - r;
    if (d > 0.5) return r + 1;
    if (d < 0.5) return r;
    return std::fmod(r, 2.0) == 0 ? r : r + 1;
}
/// Repeats t over 0..length.
inline float Repeat(float t, float length)
{
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
/// Shortest signed difference between two angles in degrees (-180..180].
inline float DeltaAngle(float a, float b)
{
    float d = Repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
} // namespace Mathf

} // namespace Engine
