// "Showcase": a small scene of engine pieces (sprites, world text, UI) used to check rendering.
#pragma once

namespace TarselApp
{
void RegisterShowcase();
}
