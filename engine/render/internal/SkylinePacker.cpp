/*
 * Tracks the filled height of a page as a left-to-right list of segments spanning its width.
 * Insert asks FitAt about each segment's left edge, takes the best spot and raises the skyline
 * there. Reset has to come first: before it the page is zero by zero and every Insert fails.
 */
#include "engine/render/internal/SkylinePacker.h"

#include <algorithm>
#include <climits>

namespace Engine::RenderInternal
{

void SkylinePacker::Reset(int width, int height)
{
    PageW = width;
    PageH = height;
    Sky.clear();
    Sky.push_back({0, 0, width});
}

int SkylinePacker::FitAt(size_t i, int w, int h) const
{
    int x = Sky[i].X;
    if (x + w > PageW) return -1;
    int y = 0, left = w;
    for (size_t j = i; left > 0; ++j)
    {
        if (j >= Sky.size()) return -1;
        // A rectangle rests on the highest segment under it: over heights 10 and 30 it lands at
        // 30, and the gap below is lost.
        y = std::max(y, Sky[j].Y);
        if (y + h > PageH) return -1;
        left -= Sky[j].W;
    }
    return y;
}

bool SkylinePacker::Insert(int w, int h, int& outX, int& outY)
{
    if (w <= 0 || h <= 0 || w > PageW || h > PageH) return false;
    int bestTop = INT_MAX, bestX = 0, bestY = 0;
    size_t bestI = Sky.size();
    for (size_t i = 0; i < Sky.size(); ++i)
    {
        int y = FitAt(i, w, h);
        if (y < 0) continue;
        if (y + h < bestTop || (y + h == bestTop && Sky[i].X < bestX))
        {
            bestTop = y + h;
            bestX = Sky[i].X;
            bestY = y;
            bestI = i;
        }
    }
    if (bestI == Sky.size()) return false;

    // The list overlaps itself until the loop below trims it: placing width 50 at X 0 on {0, 0,
    // 200} leaves the old segment as {50, 0, 150}.
    Sky.insert(Sky.begin() + static_cast<std::ptrdiff_t>(bestI), Segment{bestX, bestY + h, w});
    // Trim the segments now covered by the new one.
    size_t i = bestI + 1;
    while (i < Sky.size())
    {
        int end = bestX + w;
        if (Sky[i].X >= end) break;
        int segEnd = Sky[i].X + Sky[i].W;
        if (segEnd <= end)
        {
            Sky.erase(Sky.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Sky[i].W = segEnd - end;
        Sky[i].X = end;
        break;
    }
    // Merge neighbours of equal height so the skyline stays short.
    for (size_t j = 0; j + 1 < Sky.size();)
    {
        if (Sky[j].Y == Sky[j + 1].Y)
        {
            Sky[j].W += Sky[j + 1].W;
            Sky.erase(Sky.begin() + static_cast<std::ptrdiff_t>(j + 1));
        }
        else
            ++j;
    }
    outX = bestX;
    outY = bestY;
    return true;
}

} // namespace Engine::RenderInternal
