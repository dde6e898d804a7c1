// The match is heard: the arena's clip list reaches the sound manager, and eating, boosts, deaths and
// revives each request their sound.
#include "tests/game/pickups/PickupTestSupport.h"

#include "framework/audio/Audio.h"
#include "game/pickups/MatchAudio.h"

using namespace Engine;
using namespace Tarsel;

namespace
{
// Takes one motionless AI worm through eating, two boosts, death and revival, checking after each
// that the matching sound was requested, and separately checks the arena's clip and music lists.
// SetUp makes configs and pools before the worm, then attaches the worm's sounds to its head.
// Played reads the sound manager's shared delay table, so each check depends on what ran before it
// in the same test.
class MatchSound : public TarselTest::PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        MakeEffectConfigs();
        MakeAllPools();
        MatchAudio::AddSceneAudio(*GameObject::Create("ArenaAudio"));
        Worm = StillWorm<AIController>("BP_AIController", {0, 0, 0}, 1);
        MatchAudio::AddWormSounds(Worm->Head->GetGameObject());
        Step();
    }
    static bool Played(const char* id)
    {
        // An entry is taken as proof that the id was requested at some point, not how often; a
        // missing table counts as not played.
        const auto& t = Pelorin::Audio::I()->SoundDelayTable();
        return t && t->find(std::string_view(id)) != t->end();
    }
    Pawn* Worm = nullptr;
};
} // namespace

TEST_F(MatchSound, TheArenaListsItsClipsAndMusic)
{
    ASSERT_NE(Pelorin::Audio::I(), nullptr);
    const auto& clips = Pelorin::Audio::I()->TypeClipTable();
    ASSERT_TRUE(clips);
    for (const char* id :
         {"Eat", "Boost", "Shield", "Death", "Revive", "Click", "Tick", "Coin", "Win", "Lose", "Popup"})
        EXPECT_TRUE(clips->count(std::string_view(id))) << id;
    EXPECT_EQ(clips->find(std::string_view("Eat"))->second.size(), 4u) << "one bite draws one of four";
    ASSERT_TRUE(Pelorin::Audio::I()->MusicSource && Pelorin::Audio::I()->MusicSource->Clip);
    EXPECT_EQ(Pelorin::Audio::I()->MusicSource->Clip->Name, MatchAudio::ArenaMusic);
}

TEST_F(MatchSound, EatingBoostingDyingAndComingBackAreHeard)
{
    PlaceFood(Worm->POS());
    Step();
    StepSeconds(0.3f);
    EXPECT_TRUE(Played("Eat"));
    // Has to come before the boost is placed, since an entry does not say which event made it.
    EXPECT_FALSE(Played("Boost"));
    Place(Constants::PickUps::SpeedBoost, Worm->POS());
    Step();
    StepSeconds(0.3f);
    EXPECT_TRUE(Played("Boost"));
    Place(Constants::PickUps::Invulnerability, Worm->POS());
    Step();
    StepSeconds(0.3f);
    EXPECT_TRUE(Played("Shield"));
    // No step runs before the check, so the death sound must be requested within EndPlay itself;
    // Revive below is held to the same.
    AIOf(Worm)->EndPlay(0);
    EXPECT_TRUE(Played("Death"));
    StepSeconds(0.2f);
    AIOf(Worm)->Revive({3, 3, 0});
    EXPECT_TRUE(Played("Revive"));
}
