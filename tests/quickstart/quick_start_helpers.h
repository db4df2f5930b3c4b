#pragma once
// Small helpers shared by the quick-start window tests.

#include "support/controls.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace venbrook::test {

inline QLineEdit *textBox(QWidget *window, const char *name)
{
    return window->findChild<QLineEdit *>(QLatin1StringView(name));
}

// The controls Tab visits, from the one that has the focus first.
inline QStringList tabOrder(QWidget *window)
{
    QStringList names;
    QWidget *start = window->focusWidget();
    if (!start)
        return names;
    QWidget *w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() &&
            w != window)
            names.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w && w != start && names.size() < 50);
    return names;
}

// A shell script that creates the file touched when it runs.
inline void writeProgram(const QString &path, const QString &touched)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write("#!/bin/sh\n: > '" + touched.toUtf8() + "'\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace venbrook::test
