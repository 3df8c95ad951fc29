#pragma once
// A window's widget found by its component name (its objectName), as the tests and the
// stored settings address it. A missing or renamed one ends the test at once, naming it,
// rather than crashing on a null pointer later.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace orv::test {

template <class T>
T* Named(const QObject* window, const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr)
        qFatal("%s has no %s named %s", qPrintable(window->objectName()),
               T::staticMetaObject.className(), name);
    return w;
}

template <class T>
T* Named(const QObject& window, const char* name) {
    return Named<T>(&window, name);
}

}  // namespace orv::test
