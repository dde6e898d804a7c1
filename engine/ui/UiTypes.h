// Small value types shared by UI components.
#pragma once

#include <cstdint>

namespace Engine
{

/// A point of a box: where text sits in its rect, how a layout group aligns its children.
enum class TextAnchor : uint8_t
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// Space kept free inside a layout group's rect, in canvas units.
struct Padding
{
    float Left = 0, Right = 0, Top = 0, Bottom = 0;
};

/// Min, preferred and flexible size of a layout element along one axis.
struct LayoutSizes
{
    float Min = 0;
    float Preferred = 0;
    float Flexible = 0;
};

} // namespace Engine
