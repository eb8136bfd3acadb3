/*
 * Serves, runs two ticks, then checks the ball's position and timers.
 */
#include <gtest/gtest.h>

#include "game.h"

TEST(Smoke, ServeMoves) {
    Game g;
    g.serve("m");
    g.tick(2);
    EXPECT_EQ(g.board.Shape2.Left, 7140.0f);
    EXPECT_EQ(g.board.Shape2.Top, 9060.0f);
    EXPECT_EQ(g.timers(), "100011");
}
