/*
 * Shows a message through the installed handler or, when none is installed, prints it to stderr
 * converted from Shift-JIS to UTF-8.
 */
#include "platform/message_box.h"

#include "platform/text_encoding.h"

#include <cstdio>

namespace kagami {
namespace {

// A function-local static is built on first use, so a handler set at any time during start-up is
// kept.
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}

} // namespace

void showMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
    // An empty std::function tests false, so installing an empty handler brings back stderr
    // output.
    if (handler()) {
        handler()(caption, text, icon);
        return;
    }
    std::string utf8Caption = sjisToUtf8(caption);
    // Prints "caption: text", or only the text when the caption is empty.
    std::fprintf(stderr, "%s%s%s\n", utf8Caption.c_str(), utf8Caption.empty() ? "" : ": ",
                 sjisToUtf8(text).c_str());
    std::fflush(stderr);
}

void setMessageBoxHandler(MessageBoxHandler h) {
    handler() = std::move(h);
}

} // namespace kagami
