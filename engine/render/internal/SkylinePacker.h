// Internal to the render server; no compatibility promised.
// Packs rectangles into a fixed-size page with the skyline bottom-left rule.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine::RenderInternal
{

class SkylinePacker
{
public:
    /// Empties the page and sets its size.
    void Reset(int width, int height);
    /// Finds room for a w x h rectangle; false (and nothing changes) when it does not fit.
    bool Insert(int w, int h, int& outX, int& outY);
    int Width() const { return PageW; }
    int Height() const { return PageH; }

private:
    struct Segment
    {
        int X, Y, W; ///< the skyline is at height Y over [X, X + W)
    };
    /// Lowest Y at which a rectangle of width w fits starting at segment i, or -1.
    int FitAt(size_t i, int w, int h) const;

    std::vector<Segment> Sky;
    int PageW = 0, PageH = 0;
};

} // namespace Engine::RenderInternal
