#pragma once
// Our texts are UTF-8 in the sources and std::string in the core; the windows build with
// QT_NO_CAST_FROM_ASCII, so each turn into a QString is spelled out, through this one helper.
#include <QString>
#include <string>

namespace orv::app {

inline QString Q(const char* s) {
    return QString::fromUtf8(s);
}

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace orv::app
