// Canvas scaling, rect placement, layout groups and drawing order.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTest.h"
#include "engine/render/RenderServer.h"
#include "engine/tween/Tween.h"

using namespace Engine;

namespace
{
// Compares each side on its own, so a failure names the wrong one, with the case label. The
// tolerance of 0.01 pixel absorbs float rounding from anchors and scaling.
void ExpectRect(const Rect& got, const Rect& want, const char* what)
{
    EXPECT_NEAR(got.X, want.X, 1e-2f) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-2f) << what;
    EXPECT_NEAR(got.W, want.W, 1e-2f) << what;
    EXPECT_NEAR(got.H, want.H, 1e-2f) << what;
}
} // namespace

TEST(UiCanvas, ScaleFactorFromScreenAndMatch)
{
    struct Case
    {
        Vec2 Screen;
        float Match;
        float Expected;
    };
    // Match 0 takes the width ratio, 1 the height ratio, and 0.5 their geometric mean. 1080x2400
    // against 1080x1920 has ratios 1 and 1.25, so the results are 1, 1.25 and sqrt(1 * 1.25).
    // Where both ratios agree, as in 540x960, match has no effect.
    const Case cases[] = {
        {{1080, 1920}, 0.5f, 1.0f},     {{540, 960}, 0.0f, 0.5f},      {{540, 960}, 1.0f, 0.5f},
        {{1080, 2400}, 0.0f, 1.0f},     {{1080, 2400}, 1.0f, 1.25f},   {{1080, 2400}, 0.5f, std::sqrt(1.25f)},
        {{720, 1280}, 0.5f, 2.0f / 3},  {{1440, 1920}, 0.5f, std::sqrt(4.0f / 3)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ComputeScaleFactor(c.Screen, {1080, 1920}, c.Match), c.Expected, 1e-5f)
            << c.Screen.X << "x" << c.Screen.Y << " match " << c.Match;
}

class UiRect : public EngineTest::UiTest
{
};

TEST_F(UiRect, ScreenRectFromAnchorsPivotAndScale)
{
    // Each case builds its own rect under the given parent. The expected rect is in screen pixels
    // with its origin at the top left and Y down, though anchors, pivots and positions have Y up.
    struct Case
    {
        const char* Name;
        std::function<RectTransform*(Transform&)> Make;
        Rect Expected;
    };
    // A 200x100 rect around (540, 960) starts at (540 - 100, 960 - 50) = (440, 910).
    const Case cases[] = {
        {"centred", [](Transform& p) { return Ui::CreateRect("r", p, {200, 100}); }, {440, 910, 200, 100}},
        {"top-left corner",
         [](Transform& p) {
             RectTransform* r = Ui::CreateRect("r", p);
             // Anchor and pivot are both the top-left corner, so the position is that corner's
             // offset. Y of -30 points down and becomes 30 on screen.
             r->Place({0, 1}, {20, -30}, {100, 50}, {0, 1});
             return r;
         },
         {20, 30, 100, 50}},
        {"bottom-right corner",
         [](Transform& p) {
             RectTransform* r = Ui::CreateRect("r", p);
             // With the pivot in the bottom-right corner, the offset {-10, 10} puts that corner at
             // (1070, 1910). Subtracting the size gives (970, 1810).
             r->Place({1, 0}, {-10, 10}, {100, 100}, {1, 0});
             return r;
         },
         {970, 1810, 100, 100}},
        {"stretched with insets", [](Transform& p) { return Ui::CreateStretched("r", p, 10, 20, 30, 40); },
         {10, 40, 1040, 1860}},
        {"inside a scaled parent",
         [](Transform& p) {
             RectTransform* parent = Ui::CreateRect("parent", p, {200, 200});
             // The child fills its parent's unscaled 200x200, and the scale doubles it on screen
             // to 400x400 around the centre, starting at (340, 760).
             parent->GetTransform().SetLocalScale({2, 2, 1});
             return Ui::CreateStretched("r", parent->GetTransform());
         },
         {340, 760, 400, 400}},
        {"half stretched",
         [](Transform& p) {
             RectTransform* r = Ui::CreateRect("r", p);
             // The anchors span the left half, so the width is 540 plus a size delta of 0.
             // Vertically they coincide, so there the delta is the full height of 100 around y =
             // 960.
             r->SetAnchors({0, 0.5f}, {0.5f, 0.5f});
             r->SetSizeDelta({0, 100});
             return r;
         },
         {0, 910, 540, 100}},
    };
    for (const Case& c : cases)
    {
        RectTransform* r = c.Make(Top());
        Ui::UpdateLayout();
        ExpectRect(r->ScreenRect(), c.Expected, c.Name);
        // The rect stored by the UI pass must agree with the one computed on request, or drawing
        // and queries would disagree about where a widget is.
        ExpectRect(r->Pass.Screen, c.Expected, c.Name);
        // Destruction is not immediate here, so the step lets it finish before the next case
        // builds its rect.
        Destroy(&r->GetGameObject());
        Step();
    }
}

TEST_F(UiRect, MovingTheTransformMovesTheRectAndTheScreenScalesIt)
{
    RectTransform* r = Ui::CreateRect("r", Top());
    // Anchored to the bottom-left corner, which is the origin of UI world space. That makes the
    // anchored and world positions equal at canvas scale 1, as the next checks rely on.
    r->Place({0, 0}, {100, 100}, {50, 50});
    EXPECT_EQ(r->GetTransform().Position().XY(), (Vec2{100, 100})) << "UI world space is screen pixels, +Y up";

    // Writing the world position must feed back into the anchored position; otherwise the next
    // layout would put the rect back where it was.
    r->GetTransform().SetPosition({300, 400, 0});
    EXPECT_EQ(r->AnchoredPosition(), (Vec2{300, 400}));

    // A tween knows only the transform, so this is the same feedback over several frames. Stepping
    // 0.6 s passes the 0.5 s duration, so the end value is reached.
    Tweens::Move(r->GetTransform(), {500, 500, 0}, 0.5f);
    StepSeconds(0.6f);
    EXPECT_NEAR(r->AnchoredPosition().X, 500, 1e-3f);
    EXPECT_NEAR(r->AnchoredPosition().Y, 500, 1e-3f);

    Input::SetScreenSizeOverride({540, 960});
    Ui::UpdateLayout();
    EXPECT_NEAR(r->AnchoredPosition().X, 500, 1e-3f) << "the anchored position survives a screen change";
    // At scale 0.5 the centre (500, 500) is 250 pixels from the left and bottom edges, and the
    // size is 25. The left edge is 250 - 12.5 = 237.5, and the top edge is 250 + 12.5 = 262.5
    // above the bottom.
    ExpectRect(r->ScreenRect(), {237.5f, 960 - 262.5f, 25, 25}, "half-size screen");
}

class UiLayout : public EngineTest::UiTest
{
protected:
    RectTransform* Child(Transform& parent, const char* name, Vec2 size)
    {
        return Ui::CreateRect(name, parent, size);
    }
    // Position relative to the parent with Y up. The boxes here are centred on their own origin,
    // so the top edge of a 1000-high box is at +500.
    static Vec2 Local(RectTransform* r) { return r->GetTransform().LocalPosition().XY(); }
};

TEST_F(UiLayout, VerticalGroupStacksChildrenAndFollowsSiblingOrder)
{
    RectTransform* box = Ui::CreateRect("List", Top(), {400, 1000});
    auto* v = box->GetGameObject().AddComponent<VerticalLayoutGroup>();
    v->Pad = {10, 10, 20, 20};
    v->Spacing = 5;
    // The group overwrites the children's width of 123 with 400 - 10 - 10 = 380.
    v->bControlChildWidth = true;
    // Without this, spare height could be shared out among the children, and the positions below
    // would not follow from sizes and spacing alone.
    v->bChildForceExpandHeight = false;
    RectTransform* a = Child(box->GetTransform(), "a", {123, 100});
    RectTransform* b = Child(box->GetTransform(), "b", {123, 50});
    RectTransform* c = Child(box->GetTransform(), "c", {123, 200});

    LayoutRebuilder::ForceRebuildImmediate(*box);
    // Stacking starts at 500 - 20 = 480. Child a is 100 high, so its centre is 430 and its bottom
    // 380. After a gap of 5, b is centred at 375 - 25 = 350, and c at 320 - 100 = 220.
    EXPECT_EQ(Local(a), (Vec2{0, 430}));
    EXPECT_EQ(Local(b), (Vec2{0, 350}));
    EXPECT_EQ(Local(c), (Vec2{0, 220}));
    EXPECT_EQ(a->Size(), (Vec2{380, 100})) << "width controlled, height kept";

    c->GetTransform().SetAsFirstSibling();
    LayoutRebuilder::ForceRebuildImmediate(*box);
    // Now c comes first: 480 - 100 = 380, with its bottom at 280. Then a is at 275 - 50 = 225 and
    // b at 170 - 25 = 145.
    EXPECT_EQ(Local(c), (Vec2{0, 380}));
    EXPECT_EQ(Local(a), (Vec2{0, 225}));
    EXPECT_EQ(Local(b), (Vec2{0, 145}));

    // Two ways to leave the flow: a is inactive, while b stays active but opts out. Child d then
    // follows c directly at 275 - 5 = 270, with no leftover gaps for the two.
    a->GetGameObject().SetActive(false);
    b->GetGameObject().AddComponent<LayoutElement>()->bIgnoreLayout = true;
    RectTransform* d = Child(box->GetTransform(), "d", {10, 10});
    Frame(); // the UI pass lays out on its own every frame
    EXPECT_EQ(Local(c), (Vec2{0, 380}));
    EXPECT_EQ(Local(d), (Vec2{0, 270})) << "inactive and ignoring children take no room";
}

TEST_F(UiLayout, GroupFollowsChildrenThatGainOrLoseARectOrChangeParents)
{
    // Makes a list with no spacing and only a top padding, so a child's place depends just on the
    // padding and the heights above it.
    auto list = [&](const char* name, float padTop)
    {
        RectTransform* box = Ui::CreateRect(name, Top(), {400, 1000});
        auto* v = box->GetGameObject().AddComponent<VerticalLayoutGroup>();
        v->Pad = {0, 0, padTop, 0};
        v->bControlChildWidth = true;
        v->bChildForceExpandHeight = false;
        return box;
    };
    RectTransform* box = list("List", 0);
    RectTransform* a = Child(box->GetTransform(), "a", {10, 100});
    // A child without a rect is legal under a group and takes no room: a is still placed at 500 -
    // 50 = 450.
    GameObject* plain = GameObject::Create("plain", &box->GetTransform());
    Frame();
    EXPECT_EQ(Local(a), (Vec2{0, 450}));

    // The object was a child all along and only gains the component now, so the group must notice
    // a change that is not a change of children. It goes below a: 400 - 100 = 300.
    RectTransform* late = RectTransform::Of(*plain);
    late->SetSizeDelta({10, 200});
    Frame();
    EXPECT_EQ(Local(late), (Vec2{0, 300})) << "a child that gains a rect joins the group";

    // Destroys the rect component, not its object, so the child remains in the hierarchy but no
    // longer counts. The other child moves up to 500 - 100 = 400.
    DestroyImmediate(a);
    Frame();
    EXPECT_EQ(Local(late), (Vec2{0, 400})) << "a child whose rect is gone takes no room";

    // The padding of 50 makes the two lists give different results: 500 - 50 - 100 = 350 here
    // against 400 in the first, so the value tells which group placed the child.
    RectTransform* other = list("Other", 50);
    late->GetTransform().SetParent(&other->GetTransform(), false);
    RectTransform* b = Child(box->GetTransform(), "b", {10, 100});
    Frame();
    EXPECT_EQ(Local(late), (Vec2{0, 350})) << "the new parent's group places it";
    // The first list must also drop the child that left; b starts at its very top, 500 - 50 = 450.
    EXPECT_EQ(Local(b), (Vec2{0, 450}));
}

TEST_F(UiLayout, HorizontalGroupSharesSurplusByFlexibleSize)
{
    RectTransform* row = Ui::CreateRect("Row", Top(), {1000, 100});
    auto* h = row->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    h->Spacing = 10;
    h->bControlChildWidth = true;
    h->bChildForceExpandWidth = false;
    h->ChildAlignment = TextAnchor::MiddleCenter;
    // The width of 1 is a placeholder that the group overwrites with the LayoutElement values.
    // Only the heights of 40 and 60 are kept.
    RectTransform* fixed = Child(row->GetTransform(), "fixed", {1, 40});
    RectTransform* grow = Child(row->GetTransform(), "grow", {1, 60});
    auto* fe = fixed->GetGameObject().AddComponent<LayoutElement>();
    fe->PreferredWidth = 100;
    auto* ge = grow->GetGameObject().AddComponent<LayoutElement>();
    ge->PreferredWidth = 200;
    ge->FlexibleWidth = 1;

    LayoutRebuilder::ForceRebuildImmediate(*row);
    EXPECT_FLOAT_EQ(fixed->Size().X, 100);
    // Preferred widths and spacing take 100 + 200 + 10 = 310, leaving 690. The only child with a
    // flexible width gets all of it: 200 + 690 = 890.
    EXPECT_FLOAT_EQ(grow->Size().X, 890);
    // From the left edge at -500, the first centre is -500 + 50 = -450. The second child starts at
    // -390, so its centre is -390 + 445 = 55.
    EXPECT_EQ(Local(fixed), (Vec2{-450, 0}));
    EXPECT_EQ(Local(grow), (Vec2{55, 0})) << "centred vertically by the alignment";

    ge->FlexibleWidth = 0;
    LayoutRebuilder::ForceRebuildImmediate(*row);
    EXPECT_FLOAT_EQ(grow->Size().X, 200);
    // With nothing to absorb the surplus, the 310-wide content is centred as a block from -155, so
    // the first centre is -155 + 50 = -105.
    EXPECT_EQ(Local(fixed), (Vec2{-105, 0})) << "without flexible space the row is centred";
}

TEST_F(UiLayout, GridFillsRowsFromTheStartCorner)
{
    RectTransform* box = Ui::CreateRect("Grid", Top(), {400, 400});
    auto* g = box->GetGameObject().AddComponent<GridLayoutGroup>();
    g->CellSize = {100, 50};
    g->Spacing = {10, 10};
    g->ConstraintMode = GridLayoutGroup::Constraint::FixedColumnCount;
    g->ConstraintCount = 3;
    std::vector<RectTransform*> cells;
    // The cells' own 7x7 size has no influence; the grid gives each child CellSize.
    for (int i = 0; i < 5; ++i) cells.push_back(Child(box->GetTransform(), "cell", {7, 7}));

    LayoutRebuilder::ForceRebuildImmediate(*box);
    for (int i = 0; i < 5; ++i)
    {
        const int col = i % 3, row = i / 3;
        // The first centre is half a cell in from the top-left corner: -200 + 50 = -150 and 200 -
        // 25 = 175. The steps are cell plus spacing, 110 across and 60 down, so the fourth cell
        // starts the second row at y = 115.
        EXPECT_EQ(Local(cells[i]), (Vec2{-150.0f + col * 110, 175.0f - row * 60})) << "cell " << i;
        EXPECT_EQ(cells[i]->Size(), (Vec2{100, 50}));
    }
    g->StartCorner = GridLayoutGroup::Corner::UpperRight;
    LayoutRebuilder::ForceRebuildImmediate(*box);
    // Three columns are 320 wide and stay at the box's left side, so the last column is centred at
    // -150 + 220 = 70, not against the box's right edge.
    EXPECT_EQ(Local(cells[0]), (Vec2{70, 175})) << "the first cell moves to the right end of the row";
}

TEST_F(UiLayout, ContentSizeFitterGrowsWithItsChildren)
{
    RectTransform* list = Ui::CreateRect("List", Top(), {300, 10});
    auto* v = list->GetGameObject().AddComponent<VerticalLayoutGroup>();
    v->Pad = {0, 0, 20, 20};
    v->Spacing = 5;
    // The fitter takes its height from the group on the same object, so the starting height of 10
    // is replaced.
    list->GetGameObject().AddComponent<ContentSizeFitter>()->VerticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Child(list->GetTransform(), "a", {300, 100});
    Child(list->GetTransform(), "b", {300, 50});
    LayoutRebuilder::ForceRebuildImmediate(*list);
    // Padding, children and one gap: 20 + 100 + 5 + 50 + 20 = 195. The third child below adds its
    // height and another gap, 50 + 5, for 250.
    EXPECT_FLOAT_EQ(list->Size().Y, 195);
    Child(list->GetTransform(), "c", {300, 50});
    LayoutRebuilder::ForceRebuildImmediate(*list);
    EXPECT_FLOAT_EQ(list->Size().Y, 250);
}

TEST_F(UiLayout, TextReportsItsMeasuredSize)
{
    Text* t = Ui::CreateText("Name", Top(), "Привет, мир", 40);
    // Measured before wrapping is switched on, so this is the width of the text on one line.
    LayoutSizes w = LayoutUtility::GetSizes(*t->GetRectTransform(), RectAxis::Horizontal);
    EXPECT_GT(w.Preferred, 100.0f);
    t->bWrap = true;
    // Only 60% of the one-line width is available, so the text has to break. The width must be set
    // before the vertical query because the wrapped height depends on it.
    t->GetRectTransform()->SetSizeDelta({w.Preferred * 0.6f, 80});
    LayoutSizes h = LayoutUtility::GetSizes(*t->GetRectTransform(), RectAxis::Vertical);
    EXPECT_GT(h.Preferred, t->PreferredSize().Y * 1.5f) << "wrapped at the rect's width it takes two lines";
}

// Draws through a real render server and checks pixels read back from it, with a small target to
// keep each frame cheap.
class UiDraw : public EngineTest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // At scale 0.25 the canvas centre is pixel (135, 240), and an element anchored at {0, 600}
        // is drawn around y = 240 - 150 = 90.
        Input::SetScreenSizeOverride({270, 480}); // canvas scale 0.25
        // The target has the same size as the screen override, so a UI pixel and a read-back pixel
        // are the same point.
        ASSERT_TRUE(Server.Init(RenderConfig{.Headless = true, .Width = 270, .Height = 480}));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so Shutdown is also called
        // when Init did not succeed.
        Server.Shutdown();
        UiTest::TearDown();
    }
    // Draws a whole new frame on each call, so a change made just before it is visible in the
    // result. The black background is what shows where no UI is drawn.
    Color Pixel(int x, int y)
    {
        Server.BeginFrame(CameraState{.Background = Color::Black()});
        Ui::Submit(Server);
        Server.EndFrame();
        return Server.ReadPixel(x, y);
    }
    // Sums the differences of the three colour channels. Alpha is left out because only the
    // visible colour matters here.
    static bool Near(Color a, Color b) { return std::fabs(a.R - b.R) + std::fabs(a.G - b.G) + std::fabs(a.B - b.B) < 0.05f; }
    RenderServer Server;
};

TEST_F(UiDraw, LaterSiblingsAndHigherCanvasesDrawOnTop)
{
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
    // Sort order 5 puts this canvas above the root for the first checks, whatever the order of
    // creation.
    Canvas* front = Ui::CreateCanvas("Front", 5);
    Image* badge = Ui::CreateImage("Badge", front->GetTransform(), green, {100, 100}, {0, 600});
    Ui::CreateStretched("Bg", Top())->GetGameObject().AddComponent<Image>()->Tint = red;
    Image* box = Ui::CreateImage("Box", Top(), blue, {400, 400});
    // Inactive, and in the same green as the badge at the same place. If it were drawn, the later
    // checks for red at (135, 90) would fail.
    Ui::CreateImage("Hidden", Top(), green, {400, 400}, {0, 600})->GetGameObject().SetActive(false);

    EXPECT_TRUE(Near(Pixel(135, 240), blue));
    EXPECT_TRUE(Near(Pixel(5, 5), red));
    EXPECT_TRUE(Near(Pixel(135, 90), green)) << "the canvas with the higher sort order is on top";
    // Raising the root above 5 lets its red background cover the badge. The order is put back
    // afterwards, so the last check again needs the badge itself to be hidden.
    Root->SortOrder = 10;
    EXPECT_TRUE(Near(Pixel(135, 90), red));
    Root->SortOrder = 0;

    box->SetAlpha(0);
    EXPECT_TRUE(Near(Pixel(135, 240), red));
    // Refers to the frame that Pixel has just submitted. The inactive image is not part of the
    // count, or it would be 2.
    EXPECT_EQ(Ui::LastCulledCount(), 1) << "a fully transparent graphic is not submitted";

    box->SetAlpha(1);
    auto* group = box->GetGameObject().AddComponent<CanvasGroup>();
    group->Alpha = 0.5f;
    Color c = Pixel(135, 240);
    // Half blue over full red gives 0.5 in both channels. The image's own alpha is back at 1, so
    // the blend comes from the group alone.
    EXPECT_NEAR(c.B, 0.5f, 0.03f) << "a canvas group's alpha blends the box over the background";
    EXPECT_NEAR(c.R, 0.5f, 0.03f);
    badge->GetGameObject().SetActive(false);
    EXPECT_TRUE(Near(Pixel(135, 90), red));
}

TEST_F(UiDraw, ClippingParentCutsItsChildren)
{
    const Color blue{0, 0, 1, 1};
    // The view has no graphic of its own, so clipping must work from its rect and not from
    // something it draws.
    RectTransform* view = Ui::CreateRect("View", Top(), {400, 400});
    view->bClipChildren = true;
    Ui::CreateImage("Wide", view->GetTransform(), blue, {1000, 100});
    EXPECT_TRUE(Near(Pixel(135, 240), blue));
    // The view covers x 85..185 in pixels and the wide child 10..260. Pixel 20 is therefore inside
    // the child but outside the view, and it turns blue once clipping is switched off.
    EXPECT_TRUE(Near(Pixel(20, 240), Color::Black())) << "outside the 400-unit view (100 px) nothing shows";
    view->bClipChildren = false;
    EXPECT_TRUE(Near(Pixel(20, 240), blue));
}
