#pragma once

#include "core/frame_input.h"
#include "core/input_devices.h"

namespace kagami {

// The decide/cancel test every screen uses.
namespace TriggerKind {
constexpr int kDecide = 0;
constexpr int kCancel = 1;
constexpr int kDecideEvenUnderConfirm = -1; // decide, also while the confirmation box is open
} // namespace TriggerKind

// True when the player decided (kind 0, or -1 even under the confirmation box) or cancelled
// (kind 1) in this frame: the clicks of frame, inside area when one is given (strictly inside:
// a click on the border is outside), or the keyboard equivalents. Asking takes a key press, so
// only the first asker in a frame sees it. Never true while Alt+Return is held, while the
// window is inactive, or for any other kind.
bool Triggered(InputDevices& input, const FrameInput& frame, int kind, const ScreenRect* area);

} // namespace kagami
