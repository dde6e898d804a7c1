#include "game/worm/WormPointsSO.h"

#include "engine/math/Math.h"

namespace Tarsel
{

int WormPointsSO::GetLength(int Points) const
{
    return Engine::Mathf::RoundToInt(Length.Evaluate(static_cast<float>(Points)));
}

bool FromJson(const Pelorin::Json& j, WormPointsSO& out, std::string* error)
{
    bool ok = true;
    auto read = [&](const char* name, Engine::Curve& c) {
        std::string why;
        auto it = j.is_object() ? j.find(name) : j.end();
        if (!j.is_object() || it == j.end())
            why = std::string("the curve \"") + name + "\" is missing";
        else if (!Engine::FromJson(Engine::Json(*it), c, &why))
            why = std::string("the curve \"") + name + "\" is malformed: " + why;
        else
            return;
        if (ok && error) *error = why;
        ok = false;
    };
    read("Length", out.Length);
    read("Scale", out.Scale);
    read("RotationSpeed", out.RotationSpeed);
    read("CameraOrtho", out.CameraOrtho);
    return ok;
}

} // namespace Tarsel
