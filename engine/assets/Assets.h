// Assets by address: a catalog over the game's content folder.
//
// An address names a file under the content root by its relative path ("Assets/Tarsel/Art/x.png"),
// by that path without its extension, or by its bare file stem when only one file has it
// ("Locale_en", "S_Eat_1"). A sprite of an atlas is "Atlas[Name]" (the atlas "X.png" with its sidecar
// "X.atlas.json"). Templates registered with Templates::Register are addressed by their name.
//
// Loads are synchronous (Load*) or asynchronous (Load*Async): an async handle completes on a later
// frame, before OnUpdate, with a result or a failure, and a routine can `co_await` it. A sprite of an
// atlas already in memory needs no work and is done at once (the handle is returned done). A missing address
// fails (the first failure of each address is logged) and never crashes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioServer.h"
#include "engine/core/Json.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Object.h"

namespace Engine
{

class GameObject;
class Transform;

/// The state of one asynchronous load.
template <typename T> struct AssetOperation
{
    std::string Address;
    bool bDone = false;
    bool bSucceeded = false;
    T Result{};
    bool Done() const { return bDone; }
    bool Succeeded() const { return bDone && bSucceeded; }
};
template <typename T> using AssetHandle = std::shared_ptr<AssetOperation<T>>;

namespace Assets
{
/// The content folder (default: the build's content folder, or TARSEL_CONTENT env). Rescans.
void SetContentRoot(const std::string& dir);
const std::string& ContentRoot();

/// Full path of the file behind an address, or empty.
std::string Resolve(std::string_view address);
/// True when the address names a file, or an atlas entry "Atlas[Name]". Never logs.
bool Exists(std::string_view address);

/// Largest text asset read (configuration, sidecars); a bigger file fails with an error.
constexpr std::uintmax_t MaxTextBytes = 16u << 20;
bool LoadText(std::string_view address, std::string& out);
bool LoadJson(std::string_view address, Json& out);
/// A sprite file or an atlas entry "Atlas[Name]".
std::optional<Sprite> LoadSprite(std::string_view address);
ClipId LoadClip(std::string_view address);

AssetHandle<Sprite> LoadSpriteAsync(std::string_view address);
AssetHandle<std::string> LoadTextAsync(std::string_view address);
/// Completes with the address when a template of that name is registered.
AssetHandle<std::string> LoadTemplateAsync(std::string_view address);
/// Instantiates a template on completion; the result reads null after ReleaseInstance.
AssetHandle<Ref<GameObject>> InstantiateAsync(std::string_view address, Transform* parent = nullptr);
/// Destroys an instance made by InstantiateAsync (or any object).
void ReleaseInstance(GameObject* instance);

/// Starts decoding, on background threads, the images (PNG, JPEG) in the content folders named (paths
/// relative to the content root, "Atlases"), largest file first, so that loading them later only
/// uploads them. What is loaded, and in which order, stays the game's: this changes only how long a
/// load takes. Needs the render server's image decoders only, not the server itself.
void PreloadImages(const std::vector<std::string>& folders);
/// Same for the WAV sounds in those folders, for the mixer opened now (call it after AudioServer::Init).
void PreloadSounds(const std::vector<std::string>& folders);

/// Completes due asynchronous loads now (the world does this each frame).
void Pump();
/// Loads still waiting.
int Pending();
/// Asynchronous loads asked for or completed since start-up: a count that moves in every frame in
/// which loading goes on, also when each load completes in the frame after it was asked for.
uint64_t LoadActivity();
} // namespace Assets

} // namespace Engine
