// Lines, rectangles, circles and pictures on the virtual board's LCD controller: which pixels
// are written, in which order, and where pictures land.
#include "lcd_fixture.h"

#include "lcd/tftlcd_functions.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace lcd_test {
namespace {

constexpr uint16_t red = 0xF800;

using Point = std::pair<int, int>;

std::vector<Point> points_of(const std::vector<PixelWrite>& writes) {
    std::vector<Point> points;
    for (const PixelWrite& w : writes)
        points.emplace_back(w.x, w.y);
    return points;
}
std::set<Point> set_of(const std::vector<PixelWrite>& writes) {
    const std::vector<Point> points = points_of(writes);
    return {points.begin(), points.end()};
}

using Primitive = LcdOnBoard;

TEST_F(Primitive, LineDrawsItsPixelsInOrderFromTheFirstPoint) {
    struct Line {
        int x0, y0, x1, y1;
        std::vector<Point> pixels;
    };
    const Line lines[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {7, 9, 7, 9, {{7, 9}}},
        {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        // Off the screen every pixel still goes out, clamped onto the edge.
        {238, 5, 241, 5, {{238, 5}, {239, 5}, {239, 5}, {239, 5}}},
    };
    for (const Line& l : lines) {
        probe.clear();
        tftlcd_draw_line(l.x0, l.y0, l.x1, l.y1, red);
        EXPECT_EQ(points_of(probe.pixel_writes()), l.pixels)
            << "(" << l.x0 << ", " << l.y0 << ") to (" << l.x1 << ", " << l.y1 << ")";
    }
}

TEST_F(Primitive, RectangleDrawsItsClampedOutlineOrFillsIt) {
    struct Rectangle {
        int x0, y0, x1, y1;
        char fill;
        int left, top, right, bottom; // the box expected; left > right: none
        size_t writes;                // outline: each corner drawn twice
    };
    const Rectangle rectangles[] = {
        {2, 3, 5, 5, 0, 2, 3, 5, 5, 14},
        {2, 3, 5, 5, 1, 2, 3, 5, 5, 12},
        {-5, -5, 300, 400, 0, 0, 0, 239, 319, 2 * 240 + 2 * 320},
        {-5, -5, 300, 400, 1, 0, 0, 239, 319, 240 * 320},
        {10, 10, 5, 12, 1, 1, 0, 0, 0, 0},
        {10, 10, 5, 12, 0, 5, 10, 10, 12, 18}, // swapped corners: four lines all the same
    };
    for (const Rectangle& r : rectangles) {
        probe.clear();
        tftlcd_draw_rectangle(r.x0, r.y0, r.x1, r.y1, r.fill, red);
        const std::vector<PixelWrite> writes = probe.pixel_writes();
        std::set<Point> expected;
        for (int y = r.top; y <= r.bottom; y++)
            for (int x = r.left; x <= r.right; x++)
                if (r.fill || x == r.left || x == r.right || y == r.top || y == r.bottom)
                    expected.insert({x, y});
        EXPECT_EQ(writes.size(), r.writes) << r.x0 << ", " << r.y0 << " fill " << int(r.fill);
        EXPECT_EQ(set_of(writes), expected) << r.x0 << ", " << r.y0 << " fill " << int(r.fill);
    }
}

// Filled rows go top to bottom, each left to right.
TEST_F(Primitive, FilledRectangleGoesRowByRow) {
    tftlcd_draw_rectangle(1, 1, 2, 2, 1, red);
    const std::vector<Point> order = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    EXPECT_EQ(points_of(probe.pixel_writes()), order);
}

TEST_F(Primitive, CircleMirrorsEachOffsetItVisits) {
    struct Circle {
        int radius;
        std::vector<Point> offsets; // (x_offset, y_offset) visited
    };
    const Circle circles[] = {
        {0, {{0, 0}}},
        {1, {{0, 1}}},
        {3, {{0, 3}, {1, 3}, {2, 2}}},
        {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}}},
        {10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
    };
    constexpr int cx = 100, cy = 150;
    for (const Circle& c : circles) {
        for (const char fill : {char{0}, char{1}}) {
            std::set<Point> expected;
            size_t writes = 0;
            for (const auto& [a, b] : c.offsets) {
                if (fill) {
                    // Four spans: rows cy +- b over columns cx +- a, rows cy +- a over cx +- b.
                    for (int x = cx - a; x <= cx + a; x++)
                        expected.insert({{x, cy + b}, {x, cy - b}});
                    for (int x = cx - b; x <= cx + b; x++)
                        expected.insert({{x, cy + a}, {x, cy - a}});
                    writes += 2 * (2 * a + 1) + 2 * (2 * b + 1);
                } else {
                    for (const int sx : {-1, 1})
                        for (const int sy : {-1, 1})
                            expected.insert(
                                {{cx + sx * a, cy + sy * b}, {cx + sx * b, cy + sy * a}});
                    writes += 8;
                }
            }
            probe.clear();
            tftlcd_draw_circle(cx, cy, c.radius, fill, red);
            const std::vector<PixelWrite> drawn = probe.pixel_writes();
            EXPECT_EQ(drawn.size(), writes) << "radius " << c.radius << " fill " << int(fill);
            EXPECT_EQ(set_of(drawn), expected) << "radius " << c.radius << " fill " << int(fill);
        }
    }
}

TEST_F(Primitive, CircleDrawsEightPointsInOrder) {
    tftlcd_draw_circle(100, 150, 5, 0, red);
    const std::vector<PixelWrite> drawn = probe.pixel_writes();
    ASSERT_GE(drawn.size(), 16u);
    // Offsets (0, 5), then (1, 5).
    const std::vector<Point> first = {{100, 155}, {105, 150}, {100, 155}, {95, 150},
                                      {105, 150}, {100, 145}, {100, 145}, {95, 150},
                                      {101, 155}, {105, 151}, {99, 155},  {95, 151},
                                      {105, 149}, {101, 145}, {99, 145},  {95, 149}};
    EXPECT_EQ(points_of({drawn.begin(), drawn.begin() + 16}), first);
}

// A 3 x 2 picture record: width, height, then the pixels row by row.
constexpr unsigned short picture_3x2[] = {3, 2, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};

TEST_F(Primitive, FullPictureLandsAndClampsRight) {
    struct Placement {
        int x0, y0;
        std::vector<PixelWrite> on_screen;
        int changed;
    };
    const Placement placements[] = {
        {10,
         20,
         {{10, 20, 0xA0},
          {11, 20, 0xA1},
          {12, 20, 0xA2},
          {10, 21, 0xA3},
          {11, 21, 0xA4},
          {12, 21, 0xA5}},
         6},
        {238, 0, {{238, 0, 0xA0}, {239, 0, 0xA2}, {238, 1, 0xA3}, {239, 1, 0xA5}}, 4},
        // Left of the screen: the columns that are off it are left out, the rest stays put.
        {-1, -1, {{0, 0, 0xA4}, {1, 0, 0xA5}}, 2},
    };
    for (const Placement& p : placements) {
        tftlcd_clear();
        tftlcd_write_pic(p.x0, p.y0, picture_3x2);
        for (const PixelWrite& w : p.on_screen)
            EXPECT_EQ(gram(w.x, w.y), w.color) << "at " << p.x0 << ", " << p.y0 << ": " << w;
        EXPECT_EQ(pixels_not(0xFFFF), p.changed) << "at " << p.x0 << ", " << p.y0;
    }
}

// A 5 x 4 picture whose pixel i is 0x100 + i.
struct Picture5x4 {
    unsigned short words[2 + 20];
    constexpr Picture5x4() : words{5, 4} {
        for (int i = 0; i < 20; i++)
            words[2 + i] = static_cast<unsigned short>(0x100 + i);
    }
};
constexpr Picture5x4 picture_5x4;

TEST_F(Primitive, ScaledPictureStreamsEveryNth) {
    tftlcd_fill_pic(239, 0, 2, picture_5x4.words);
    std::vector<Cycle> expected;
    for (const auto& [index, value] :
         {std::pair{0x50, 238}, {0x51, 239}, {0x20, 238}, {0x52, 0}, {0x53, 1}, {0x21, 0}})
        for (const Cycle& c : command_cycles(index, value))
            expected.push_back(c);
    for (const int source : {0, 2, 10, 12})
        for (const Cycle& c : command_cycles(0x22, 0x100 + source))
            expected.push_back(c);
    EXPECT_EQ(probe.cycles(), expected);
    EXPECT_EQ(gram(238, 0), 0x100);
    EXPECT_EQ(gram(239, 0), 0x102);
    EXPECT_EQ(gram(238, 1), 0x10A);
    EXPECT_EQ(gram(239, 1), 0x10C);
    EXPECT_EQ(pixels_not(0xFFFF), 4);
}

TEST_F(Primitive, ScaledPictureAtFullSizeMovesIn) {
    tftlcd_fill_pic(-3, 318, 1, picture_5x4.words);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 5; c++)
            EXPECT_EQ(gram(c, 316 + r), 0x100 + 5 * r + c) << c << ", " << r;
    EXPECT_EQ(pixels_not(0xFFFF), 20);
}

// Pictures too large for the screen at the chosen step, and steps that give no picture.
TEST_F(Primitive, ScaledPictureOffScreenSendsNothing) {
    static unsigned short wide[2 + 241] = {241, 1};
    static unsigned short tall[2 + 321] = {1, 321};
    struct Case {
        const char* what;
        const unsigned short* picture;
        int N;
    };
    for (const Case c :
         {Case{"step 0", picture_5x4.words, 0}, Case{"negative step", picture_5x4.words, -2},
          Case{"step wider than the picture", picture_5x4.words, 6}, Case{"241 columns", wide, 1},
          Case{"321 rows", tall, 1}}) {
        tftlcd_fill_pic(0, 0, c.N, c.picture);
        EXPECT_TRUE(probe.cycles().empty()) << c.what;
    }
    EXPECT_EQ(pixels_not(0xFFFF), 0);
}

} // namespace
} // namespace lcd_test
