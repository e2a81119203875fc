// Bound keys, the captured pointer's turn and the gamepad stick.
#include <gtest/gtest.h>

#include <climits>

#include "controls.h"
#include "platform/platform_test.h"
#include "test_support.h"

namespace {

// Feeds made-up key, pointer and gamepad input to the platform layer and checks what controls_tick
// makes of it in controls_down and controls_input_x. Each test starts from the default bindings
// with the pointer released, and the fixture clears the input again afterwards, because the
// platform and the controls are shared by the whole process. Input given to the platform is polled
// before the tick reads it, so tests go through poll_and_tick.
class ControlsTest : public testing::Test {
protected:
    // The controls read only the platform's input: the window, no game.
    void SetUp() override {
        test_open_platform_once();
        platform_test_reset_input();
        EnableCursor();
        controls_set_defaults();
        PlatformPollInput();
    }
    void TearDown() override {
        EnableCursor();
        platform_test_reset_input();
        PlatformPollInput();
    }
    // The order matters: the poll takes in the input given since the last one, and the tick then
    // works from that state.
    void poll_and_tick() {
        PlatformPollInput();
        controls_tick();
    }
};

TEST_F(ControlsTest, SensitivityIsLimited) {
    // Each pair is the value set and the value kept; the limits are 0.1 and 3.0, and the limits
    // themselves pass unchanged.
    const float cases[][2] = {{0.05f, 0.1f}, {0.0f, 0.1f}, {-3.0f, 0.1f}, {0.1f, 0.1f},
                              {5.0f, 3.0f},  {3.0f, 3.0f}, {2.5f, 2.5f}};
    for (const auto& c : cases) {
        controls_set_mouse_sensitivity(c[0]);
        EXPECT_EQ(controls_mouse_sensitivity, c[1]) << "set " << c[0];
    }
    controls_set_defaults();
    EXPECT_EQ(controls_mouse_sensitivity, 1.0f);
}

TEST_F(ControlsTest, HeldKeysMarkTheirSlots) {
    platform_test_key(KEY_W, true);
    platform_test_key(KEY_S, true);
    platform_test_key(KEY_E, true);
    poll_and_tick();
    // Indexed by slot, so entry 0 is only a filler. W, S and E are the default keys of slots 1, 2
    // and 6.
    const bool expected[] = {false, true, true, false, false, false, true};
    for (int slot = 1; slot <= 6; slot++) {
        EXPECT_EQ(controls_down[slot], expected[slot]) << "slot " << slot;
    }
    platform_test_key(KEY_W, false);
    platform_test_key(KEY_S, false);
    poll_and_tick();
    EXPECT_FALSE(controls_down[CONTROL_FORWARD]);
    EXPECT_FALSE(controls_down[CONTROL_BACKWARD]);
    EXPECT_TRUE(controls_down[CONTROL_TURN_RIGHT]);
}

// Bindings come from a file: a code outside the key table is never held and
// must not be used to index anything.
TEST_F(ControlsTest, BindingsOutsideTheKeyTableAreNeverDown) {
    // Values below the table, the first one past its end and the extremes of the type. Zero is
    // here as well: it means no key.
    const int32_t bad[] = {-1, INT_MIN, PLATFORM_KEY_COUNT, PLATFORM_KEY_COUNT + 1, INT_MAX, 0};
    for (int32_t code : bad) {
        for (int slot = 1; slot <= 6; slot++) {
            controls_button_mapping[slot] = code;
        }
        // Real keys are held so that falling back to a default binding would show as a slot being
        // down.
        platform_test_key(KEY_W, true);
        platform_test_key(KEY_UP, true);
        poll_and_tick();
        for (int slot = 1; slot <= 6; slot++) {
            EXPECT_FALSE(controls_down[slot]) << "code " << code << " slot " << slot;
        }
    }
}

TEST_F(ControlsTest, CapturedPointerTurnsAndIsPutBack) {
    struct Case {
        float sensitivity;
        int dx;
        float expected;
    };
    // The turn is the movement times the sensitivity, divided by four: 40 * 2.0 / 4 = 20, and -6 *
    // 1.0 / 4 = -1.5.
    const Case cases[] = {{1.0f, 40, 10.0f}, {2.0f, 40, 20.0f}, {1.0f, -6, -1.5f}, {0.5f, 0, 0.0f}};
    DisableCursor();
    controls_reset_mouse();
    EXPECT_EQ(GetMouseX(), 640);
    for (const Case& c : cases) {
        controls_mouse_sensitivity = c.sensitivity;
        // The sideways turn must not pick up the vertical 3.
        platform_test_mouse_move(c.dx, 3);
        poll_and_tick();
        EXPECT_FLOAT_EQ(controls_input_x, c.expected) << "dx " << c.dx;
        // Each tick puts the pointer back to 640, so the next case measures only its own movement.
        EXPECT_EQ(GetMouseX(), 640);
    }
}

TEST_F(ControlsTest, ReleasedPointerDoesNotTurnButTheStickDoes) {
    platform_test_mouse_move(40, 0);
    poll_and_tick();
    EXPECT_EQ(controls_input_x, 0.0f);

    platform_test_gamepad(true, -0.5f);
    poll_and_tick();
    EXPECT_FLOAT_EQ(controls_input_x, -0.5f);

    DisableCursor();
    controls_reset_mouse();
    platform_test_mouse_move(8, 0);
    poll_and_tick();
    // The pointer gives 8 / 4 = 2.0 and the stick, still held at -0.5, brings it to 1.5.
    EXPECT_FLOAT_EQ(controls_input_x, 1.5f) << "pointer and stick add up";

    platform_test_gamepad(false, 0.0f);
    poll_and_tick();
    EXPECT_EQ(controls_input_x, 0.0f);
}

TEST_F(ControlsTest, ResetMouseOnlyMovesACapturedPointer) {
    // The fixture leaves the pointer released, so the reset must not touch this position.
    SetMousePosition(100, 100);
    controls_reset_mouse();
    EXPECT_EQ(GetMouseX(), 100);
    DisableCursor();
    controls_reset_mouse();
    EXPECT_EQ(GetMouseX(), 640);
}

}  // namespace
