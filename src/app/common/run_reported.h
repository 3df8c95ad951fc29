#pragma once
// The one way a command step reports its own error: the user's Russian text in the error box
// (ErrorText, so that even an out-of-memory reads in Russian), and false to the caller, which
// may go on or stop.
#include <exception>

#include "app/common/error_box.h"

namespace orv::app {

template <class F>
bool RunReported(QWidget* parent, F&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(parent, ErrorText(e));
        return false;
    }
}

}  // namespace orv::app
