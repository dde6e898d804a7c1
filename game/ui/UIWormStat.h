// UIWormStat: one row of the match ranking: place, name and score of one worm. The player's own row
// is also the template the other rows are copied from.
#pragma once

#include "engine/Engine.h"
#include "engine/render/RenderTypes.h"

namespace Engine
{
class Image;
class Text;
} // namespace Engine

namespace Tarsel
{

class Pawn;
class PawnController;

class UIWormStat : public Engine::ComponentT<UIWormStat>
{
public:
    UIWormStat() { bReceivesUpdate = false; }
    UIWormStat(const UIWormStat&) = default;

    Engine::Ref<Engine::Text> ScoreText;
    Engine::Ref<Engine::Text> NameText;
    Engine::Ref<Engine::Text> OrderText;
    /// Colour of the texts of other worms' rows.
    Engine::Color EnemyColor = Engine::Color::White();
    /// The score shown.
    int Score = 0;
    /// The worm's ID: 0 for the player's worm, 1 and up for AI worms.
    int ID = 0;
    /// 0-based rank.
    int OrderNum = 0;

    // The row's look: its background, the background of other worms' rows, and the leader's crown.
    Engine::Ref<Engine::Image> RowImage;
    Engine::Sprite EnemyRowSprite;
    Engine::Ref<Engine::GameObject> LeaderMark;

    /// Names the row after the worm: a random nickname for an AI worm; for the player's worm the
    /// profile name, or "Player" without the application root.
    void Init(const Pawn& Worm);
    /// Gives the texts (and the background) the look of another worm's row.
    void SetWhiteColor();
    /// Stores the rank and shows it as "N. " (1-based).
    void SetOrderNum(int NewOrderNum);
    void SetScore(int NewScore);
    /// The controller's CummulativeWormScore, when the controller and its worm exist.
    void SetScore(const PawnController* WC);
};

} // namespace Tarsel
