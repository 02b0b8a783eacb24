// How levels run over time: where the pre-placed pins stand at moments of their scripts, for
// the rows whose shape is their own (several states, doubled delays, a spin step found still
// running, a stop and a spin at one moment, long passes), and how newly pinned balls turn.
//
// Expected angles follow from the rows: a spin step at time s turns every line from s on at
// degrees/seconds per second, a stop step holds them; angles are not reduced modulo 360.
#include <cmath>

#include "play_fixture.h"

namespace {

struct At {
  double t;
  float angle;  // pin 0's rotation at the end of the frame that ends at t
};

struct Timeline {
  int level;
  std::vector<At> points;
};

void PrintTo(const Timeline& c, std::ostream* os) { *os << "level " << c.level; }

class LevelTimeline : public PlayTest, public ::testing::WithParamInterface<Timeline> {};

TEST_P(LevelTimeline, PinZeroStandsWhereTheScriptPutsIt) {
  const Timeline& c = GetParam();
  Gameplay* g = play(c.level);
  ASSERT_FALSE(g->pin_lines.empty());
  for (const At& at : c.points) {
    until(at.t);
    EXPECT_NEAR(g->pin_lines[0]->getRotation(), at.angle, 0.01)
        << "level " << c.level << " at " << at.t << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LevelTimeline,
    ::testing::Values(
        // 2 S1 at 90 degrees a second: still until 2 s; the spin step again at 4 s, 6 s... finds
        // the rotation running and nothing changes speed.
        Timeline{2, {{1, 0}, {2, 0}, {3, 90}, {4, 180}, {4.5, 225}, {6, 360}, {10, 720}}},
        // Turn, stand, reverse, stand; from the second pass the clockwise stretch lasts 4 s.
        Timeline{11, {{3, 90}, {4, 180}, {5, 180}, {7, 90}, {8, 0}, {9, 0}, {11, 90}, {12, 180},
                      {14, 360}, {15, 360}, {17, 270}, {18, 180}, {19, 180}, {21, 270}, {24, 540}}},
        // Stopped and restarted at 2 s without a jump, Spin 2 at 3 s, standing from 4 s to 6 s.
        Timeline{39, {{1, 0}, {1.5, 25}, {2, 50}, {2.5, 75}, {3, 100}, {3.5, 290}, {4, 480}, {6, 480},
                      {7, 530}}},
        // Spin 2 first, then Spin 1 at the same moment as the first stop.
        Timeline{45, {{1, 0}, {2, 400}, {4, 1200}, {5, 1250}, {7, 1350}, {8, 1350}, {8.5, 1550}}},
        // 22 items, a 6.5 s pass, changing state without standing but for the last half second.
        Timeline{50, {{0.5, 0}, {1, 50}, {2, -150}, {2.5, -100}, {3.5, -300}, {5.5, -100},
                      {6.5, -300}, {7, -300}, {7.5, -250}}},
        // Three states; the pass ends with 0.5 s, and the next one opens with 0.5 s more.
        Timeline{51, {{0.5, 0}, {2.5, 400}, {4.5, 600}, {6.5, 666.667f}, {7.5, 666.667f},
                      {8, 766.667f}}},
        // 540 degrees every 2 s in state 2; state 3 for 1 s; 1.5 s standing.
        Timeline{55, {{0.5, 0}, {2.5, 75}, {4.5, 615}, {5.5, 671.25f}, {7, 671.25f}, {7.5, 690}}},
        // The 13 s pass.
        Timeline{73, {{1, 0}, {5, 400}, {9, 1400}, {13, 1800}, {14, 1800}, {15, 1900}}},
        // Stop and S2 at one moment at 5 s: S2 goes on without a pause.
        Timeline{92, {{1, 0}, {3, -31.1111f}, {5, -217.778f}, {5 + 1.0 / 60, -219.333f},
                      {8, -497.778f}, {9, -497.778f}}},
        // S3 for 4 s (two 2 s delays).
        Timeline{99, {{0.5, 0}, {3.5, 112.5}, {5.5, 59.1667f}, {9.5, 992.5f}, {10, 992.5f},
                      {10.5, 1011.25f}}},
        // S1 again at 15 s while it still runs from 9 s: no jump; the stop at 20 s halts it.
        Timeline{102, {{6, -83.3333f}, {7, -83.3333f}, {9, -203.333f}, {14, -286.667f},
                       {15, -303.333f}, {20, -386.667f}, {21, -386.667f}}},
        // The 21 s pass.
        Timeline{105, {{0.5, 0}, {10.5, 611.111f}, {11, 611.111f}, {21, 838.384f}, {21.5, 838.384f},
                       {22.5, 899.495f}}},
        // S2 for half of its 1 s turn: 200 degrees counter-clockwise.
        Timeline{124, {{0.5, 0}, {2.5, -74.6667f}, {3, -274.667f}, {3.5, -274.667f}}},
        // Three states counter-clockwise, S1 twice a pass.
        Timeline{126, {{0.5, 0}, {2.5, -50}, {3.5, -100}, {4, -175}, {6, -225}, {6.5, -225},
                       {7, -237.5f}}},
        // 17 items: every change of state changes direction.
        Timeline{134, {{2.5, -110}, {3, -78.3333f}, {4, -133.333f}, {4.5, -101.667f}, {6.5, -601.667f},
                       {7, -601.667f}, {7.5, -629.167f}}},
        // The last level: a 4 s pass with 1 s standing.
        Timeline{150, {{1, 0}, {3, -56.25f}, {4, -138.75f}, {5, -138.75f}, {6, -166.875f}}}));

TEST_F(PlayTest, PrePlacedPinsStandAtWholeMultiplesOfTheStep) {
  struct Case {
    int level;
    std::vector<float> angles;
  };
  const Case cases[] = {
      {2, {0, 90, 180, 270}},
      {7, {0, 60, 120, 180, 240, 300, 360, 420}},  // two places hold two balls
      {30, {0, 51, 102, 153, 204, 255, 306}},
      {10, {0}},
  };
  for (const Case& c : cases) {
    world.reset();
    Gameplay* g = play(c.level);
    world.step();  // the 0 s turns apply at the first action step
    ASSERT_EQ(g->pin_lines.size(), c.angles.size()) << "level " << c.level;
    ASSERT_EQ(g->pinned_balls.size(), c.angles.size());
    for (std::size_t i = 0; i < c.angles.size(); ++i) {
      EXPECT_FLOAT_EQ(g->pin_lines[i]->getRotation(), c.angles[i]) << "level " << c.level << " pin " << i;
      EXPECT_EQ(g->pinned_balls[i]->getParent(), g->pin_lines[i].get());
    }
  }
  // Level 7: pins 6 and 7 stand on pins 0 and 1.
  world.reset();
  Gameplay* g = play(7);
  world.step();
  auto place = [g](std::size_t i) {
    const auto& ball = g->pinned_balls[i];
    return ball->getParent()->convertToWorldSpace(ball->getPosition());
  };
  EXPECT_NEAR(place(6).x, place(0).x, 1e-3);
  EXPECT_NEAR(place(6).y, place(0).y, 1e-3);
  EXPECT_NEAR(place(7).x, place(1).x, 1e-3);
  EXPECT_NEAR(place(0).x, 360, 1e-3);
  EXPECT_NEAR(place(0).y, 380, 1e-3);  // straight below the centre, on the arrival point
}

// Level 20 has no pre-placed pins: a ball pinned before its first spin step stands still, then
// turns with the script: 2 S1 (180 degrees a second) 4 X S2 (44 s a turn) 4 X.
TEST_F(PlayTest, BallPinnedInStateZeroWaitsForTheNextSpinStep) {
  Gameplay* g = play(20);
  EXPECT_EQ(g->wheel->getNumberOfRunningActions(), 1) << "the script runs on an empty wheel";
  tapAt(0.9);
  until(1.0);
  ASSERT_EQ(g->pin_lines.size(), 1u);
  const auto& line = g->pin_lines[0];
  until(2.0);
  EXPECT_FLOAT_EQ(line->getRotation(), 0);
  until(3.0);
  EXPECT_NEAR(line->getRotation(), 180, 0.01);
  until(6.0);
  EXPECT_NEAR(line->getRotation(), 720, 0.01);
  until(8.0);
  EXPECT_NEAR(line->getRotation(), 720 + 360.0 / 44 * 2, 0.01);
}

// Level 16 stands from 6 s to 8 s of each pass; a ball pinned then waits and turns with the
// pins from the next spin step on.
TEST_F(PlayTest, BallPinnedWhilePinsStandTurnsWithThemLater) {
  Gameplay* g = play(16);
  tapAt(6.4);
  until(6.5);
  ASSERT_FALSE(g->lost);
  ASSERT_EQ(g->pin_lines.size(), 6u);
  const auto& line = g->pin_lines[5];
  until(8.0);
  EXPECT_FLOAT_EQ(line->getRotation(), 0);
  until(9.0);
  EXPECT_NEAR(line->getRotation(), -22.5, 0.01);
  EXPECT_NEAR(g->pin_lines[0]->getRotation(), -90 - 22.5, 0.01) << "they keep their angle";
}

// Level 1: every pinned line turns clockwise one full turn every 4 s from its pinning.
TEST_F(PlayTest, LevelOneTurnsEachPinFromItsPinning) {
  Gameplay* g = play(1);
  tapAt(0);
  tapAt(1);
  until(2.1);
  ASSERT_EQ(g->pin_lines.size(), 2u);
  EXPECT_NEAR(g->pin_lines[0]->getRotation(), 180, 0.01);
  EXPECT_NEAR(g->pin_lines[1]->getRotation(), 90, 0.01);
  EXPECT_EQ(g->rotation_state, 0);
  EXPECT_EQ(g->wheel->getNumberOfRunningActions(), 0);
}

// However long a level whose script never stops is played, a line carries one rotation.
TEST_F(PlayTest, ALineCarriesOneRotationInLevelsWithoutStops) {
  Gameplay* g = play(2);
  until(60);
  for (const auto& line : g->pin_lines) EXPECT_EQ(line->getNumberOfRunningActions(), 1);
  EXPECT_NEAR(g->pin_lines[0]->getRotation(), 90 * 58, 0.05);
}

}  // namespace
