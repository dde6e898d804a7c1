// Fuzzes the readers of every configuration record under content/Config: the match (with its growth
// curves), the general settings and tasks, effects, shop, spawner values, loot boxes, gacha, the task
// list and its reward ladder, and the framework settings file.
//
// Input: the first byte picks the record; the rest is its JSON text. A record read without a problem
// must hold values inside its documented ranges; anything else traps.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/meta/gacha/Gacha.h"
#include "framework/meta/lootbox/LootBox.h"
#include "framework/meta/progress/ProgressConfigSO.h"
#include "framework/meta/tasks/TaskConfigSO.h"
#include "game/app/ConfigAssets.h"
#include "game/match/PlaygroundConfigSO.h"
#include "game/pickups/EffectsConfigSO.h"
#include "game/pickups/PickupSpawner.h"

namespace fs = std::filesystem;
using namespace Tarsel;

namespace
{
// The trap kills the process on the spot, so the fuzzer keeps the input as a crash. Unlike assert,
// it still works when NDEBUG is defined.
void Require(bool ok)
{
    if (!ok) __builtin_trap();
}

// Bounds the stored keys only, both ends included; values between keys are left to the getters. A
// NaN value fails because every comparison with NaN is false, while the time has no range and so
// needs its own isfinite test.
void CheckCurve(const Engine::Curve& c, float lo, float hi)
{
    Require(!c.Keys.empty() && c.Keys.size() <= WormPointsSO::MaxKeys);
    for (const auto& k : c.Keys)
        Require(k.Value >= lo && k.Value <= hi && std::isfinite(k.Time));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path settingsFile = []
    {
        Engine::Log::SetConsoleEnabled(false);
        const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::atexit(
            []
            {
                std::error_code ec;
                fs::remove(settingsFile, ec);
            });
        return shm / ("tarsel-fuzz-settings-" + std::to_string(::getpid()) + ".json");
    }();
    // Without a first byte there is no record to pick, and size - 1 below would wrap round to a
    // huge length.
    if (size == 0) return 0;
    Engine::Log::ClearCapture();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Picks 0 to 7 have their own cases, 8 falls to the default and 9 is the settings file. For
    // example, the byte 57 gives 7, the gacha record.
    const uint8_t pick = data[0] % 10;

    // Handled before the JSON parse because this reader takes a file path: it must also cope with
    // text that is not JSON at all.
    if (pick == 9)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Reload opens it. Truncating drops the tail of a longer earlier input.
        std::ofstream(settingsFile, std::ios::binary | std::ios::trunc) << text;
        Pelorin::FrameworkSettings::Reload(settingsFile.string());
        (void)Pelorin::FrameworkSettings::Get().ServerToken.size();
        return 0;
    }
    auto j = Pelorin::JsonRead::Parse(text);
    if (!j) return 0;
    std::vector<std::string> problems;
    switch (pick)
    {
    case 0:
    {
        PlaygroundConfigSO c;
        const bool ok = FromJson(*j, c, problems);
        // The result and the problem list must agree both ways: no success with a problem noted,
        // and no refusal without a reason.
        Require(ok == problems.empty());
        // The raw fields are held to their ranges only after a clean read; the getters below are
        // checked either way.
        if (ok)
        {
            Require(c.TarselAmount >= 1 && c.TarselAmount <= PlaygroundConfigSO::MaxWorms);
            Require(c.InitialTarselLength >= 1 &&
                    c.InitialTarselLength <= PlaygroundConfigSO::MaxInitialLength);
            Require(c.InitialRoomScoreRange.X <= c.InitialRoomScoreRange.Y);
            CheckCurve(c.TarselConfig.Length, 1, WormPointsSO::MaxLength);
            CheckCurve(c.TarselConfig.CameraOrtho, WormPointsSO::MinCameraOrtho,
                       WormPointsSO::MaxCameraOrtho);
        }
        // Whatever was read, the getters stay in range at any score.
        for (int score : {0, 1, 999, 123456, 2147483647})
        {
            // The lower bound is 0, looser than the 1 asked of the keys above, as this also runs
            // after a refused read.
            Require(c.TarselConfig.GetLength(score) >= 0 &&
                    c.TarselConfig.GetLength(score) <= WormPointsSO::MaxLength);
            const float cam = c.TarselConfig.GetCamOrtho(score);
            Require(cam >= WormPointsSO::MinCameraOrtho && cam <= WormPointsSO::MaxCameraOrtho);
        }
        break;
    }
    case 1:
    {
        GeneralConfigSO c;
        // The result is ignored on purpose: the ranges below must hold even when problems were
        // noted.
        FromJson(*j, c, problems);
        Require(c.SizeCoeff >= GeneralConfigSO::MinSizeCoeff && c.SizeCoeff <= GeneralConfigSO::MaxSizeCoeff);
        Require(c.AllTasks.size() <= GeneralConfigSO::MaxTasks);
        for (const Task& t : c.AllTasks)
            Require(t.SecondsToLast >= 1 && t.SecondsToLast <= Task::MaxSeconds);
        break;
    }
    case 2:
    {
        EffectsConfigSO c;
        FromJson(*j, c, &problems);
        for (const FEffect& f : c.Data)
            Require(f.Duration >= 0 && f.Duration <= EffectsConfigSO::MaxDuration &&
                    f.FVals.size() <= EffectsConfigSO::MaxValues);
        break;
    }
    case 3:
    {
        ShopConfigSO c;
        FromJson(*j, c, problems);
        Require(c.ShopItems.size() <= ShopConfigSO::MaxItems);
        break;
    }
    case 4:
    {
        Engine::Curve c;
        std::string why;
        // The values are not judged; the point is that times far outside the keys, and NaN, can be
        // evaluated at all.
        if (Engine::FromJson(*j, c, &why))
            for (float t : {-1e30f, 0.0f, 0.5f, 1e30f, NAN})
                (void)c.Evaluate(t);
        break;
    }
    case 5:
    {
        // One host serves the whole process, so the spawner carries its values from one input to
        // the next. A trap here may therefore depend on inputs that ran earlier.
        static Engine::GameObject* host = []
        {
            auto* go = Engine::GameObject::Create("Spawner");
            go->AddComponent<PickupSpawner>();
            return go;
        }();
        auto* s = host->GetComponent<PickupSpawner>();
        if (s->ApplyValues(*j, "fuzz.json"))
            Require(s->ColliderRadius >= PickupSpawner::MinColliderRadius &&
                    s->ColliderRadius <= PickupSpawner::MaxColliderRadius);
        break;
    }
    case 6:
    {
        Pelorin::LootBoxConfigSO c;
        // A refusal by exception counts as a valid answer here, so only a crash or an exception of
        // another family ends the run.
        try
        {
            Pelorin::FromJson(*j, c, problems);
        }
        catch (const std::exception&)
        {
        }
        break;
    }
    case 7:
    {
        Pelorin::GachaConfigSO c;
        try
        {
            Pelorin::FromJson(*j, c, problems);
        }
        catch (const std::exception&)
        {
        }
        break;
    }
    default:
    {
        // The same JSON goes to both readers, whichever of them it suits, and their problems
        // gather in one list.
        Pelorin::TaskConfigSO tasks;
        (void)Pelorin::TaskConfigSO::FromJson(*j, tasks, problems);
        Pelorin::ProgressConfigSO ladder;
        (void)Pelorin::ProgressConfigSO::FromJson(*j, ladder, problems);
        break;
    }
    }
    return 0;
}
