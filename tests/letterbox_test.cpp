// The letterbox: the whole scene shown as large as the window allows, centred,
// and window points mapped back to the scene's own coordinates.
#include "letterbox.h"

#include <gtest/gtest.h>

namespace {

// Each window case below is measured against this 16:9 scene, so a window of another shape must
// show bars on two sides.
constexpr Talvine::WindowSize scene{1920, 1080};

TEST(Letterbox, FitsTheWholeSceneCentredInAnyWindow)
{
    // The scale is the smaller of the two side ratios. For 800x600 that is 800/1920, so the height
    // is 450 and the spare 150 rows split into a top bar of 75. For 1000x300 the width 533.3
    // becomes 533 and the left bar 233. The 1x1 window keeps a height of 1.
    struct Case {
        Talvine::WindowSize window;
        int left, top, width, height;
    };
    for (const Case& c :
         {Case{{1920, 1080}, 0, 0, 1920, 1080}, Case{{960, 540}, 0, 0, 960, 540}, Case{{800, 600}, 0, 75, 800, 450},
          Case{{1000, 300}, 233, 0, 533, 300}, Case{{3840, 2160}, 0, 0, 3840, 2160}, Case{{1, 1}, 0, 0, 1, 1}}) {
        const Talvine::Letterbox box(c.window, scene);
        EXPECT_EQ(box.left(), c.left) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(box.top(), c.top) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(box.width(), c.width) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(box.height(), c.height) << c.window.width << "x" << c.window.height;
    }
}

TEST(Letterbox, WindowPointsMapToTheSceneAndTheBarsToNothing)
{
    // The box spans x 0 to 800 and y 75 to 525 at 2.4 scene units per window pixel, so (400, 300)
    // maps to (400 * 2.4, 225 * 2.4) = (960, 540). The right and bottom edges, 800 and 525,
    // already count as outside.
    const Talvine::Letterbox box({800, 600}, scene);
    struct Case {
        Talvine::Point2f window;
        std::optional<Talvine::Point2f> scene;
    };
    for (const Case& c :
         {Case{{0.0f, 75.0f}, Talvine::Point2f{0.0f, 0.0f}}, Case{{400.0f, 300.0f}, Talvine::Point2f{960.0f, 540.0f}},
          Case{{799.5f, 524.5f}, Talvine::Point2f{1918.8f, 1078.8f}}, Case{{400.0f, 74.9f}, std::nullopt},
          Case{{400.0f, 525.0f}, std::nullopt}, Case{{-1.0f, 300.0f}, std::nullopt},
          Case{{800.0f, 300.0f}, std::nullopt}}) {
        const auto mapped = box.toScene(c.window);
        // Stopping here on a mismatch keeps the dereference of c.scene below valid.
        ASSERT_EQ(mapped.has_value(), c.scene.has_value()) << c.window.x << "," << c.window.y;
        if (mapped) {
            EXPECT_NEAR(mapped->x, c.scene->x, 1e-3) << c.window.x << "," << c.window.y;
            EXPECT_NEAR(mapped->y, c.scene->y, 1e-3) << c.window.x << "," << c.window.y;
        }
    }
}

} // namespace
