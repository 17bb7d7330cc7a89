#pragma once

#include <functional>
#include <string>

namespace kagami {

enum class MessageIcon { None, Error };

// Shows a blocking message box with no owner window. caption and text are Shift-JIS; the
// platform converts them for the desktop, or prints them to stderr when there is no display.
void showMessageBox(const std::string& caption, const std::string& text,
                    MessageIcon icon = MessageIcon::None);

// The platform installs the function that really shows the box; until then (and in unit
// tests) boxes go to stderr. Tests may install a recorder.
using MessageBoxHandler =
    std::function<void(const std::string& caption, const std::string& text, MessageIcon icon)>;
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace kagami
