#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace LarkspanTest {

// The child of `parent` with this object name and type; a missing control
// ends the test program, since every later step would fail for it anyway.
template <class T>
T* FindControl(const QObject* parent, const char* name)
{
    auto* control = parent->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        qFatal("missing control %s", name);
    }
    return control;
}

} // namespace LarkspanTest
