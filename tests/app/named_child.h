#pragma once
// A window's part found by its component name (its objectName), as the settings and the tests
// address it; the test stops when the window has no such part.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace orv::test {

template <class T>
T* Named(const QObject& window, const char* name) {
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (part == nullptr)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               T::staticMetaObject.className(), name);
    return part;
}

}  // namespace orv::test
