#pragma once
// Small helpers shared by the quick-start window tests.

#include "support/controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The file name of a program the tests write with writeProgram: a shell
// script on Linux, a batch file on Windows, which runs files by their kind.
inline QString programName(const QString &base)
{
#ifdef Q_OS_WIN
    return base + QStringLiteral(".bat");
#else
    return base;
#endif
}

// A program at path (named as programName names it) that creates the file
// touched when it runs.
inline void writeProgram(const QString &path, const QString &touched)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
#ifdef Q_OS_WIN
    // cmd reads a batch file in the console's code page, so the file is named
    // from the batch file's own folder (%~dp0), which cmd knows whole.
    const QString from = QFileInfo(path).absolutePath();
    const QString relative = QDir::toNativeSeparators(QDir(from).relativeFilePath(touched));
    f.write("@echo ran>\"%~dp0" + relative.toUtf8() + "\"\r\n");
#else
    f.write("#!/bin/sh\n: > '" + touched.toUtf8() + "'\n");
#endif
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace venbrook::test
