// A small program the tests start where a shell command or a system tool
// would differ from one system to another, so that a test means the same on
// Linux and on Windows:
//   venbrook_test_helper append FILE TEXT...   appends the words and a line end to FILE
//   venbrook_test_helper exit CODE             ends at once with CODE
//   venbrook_test_helper hold-lock BASE        takes the single-instance lock at BASE,
//                                              prints "locked" and waits to be ended
//   venbrook_test_helper keep-desktop          Windows: asks for the desktop window (Wine
//                                              starts its desktop process for it), prints
//                                              "desktop" and waits to be ended

#include "app/single_instance.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() >= 2 && args[0] == QLatin1String("append")) {
        QFile file(args[1]);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return 1;
        const QByteArray line = args.mid(2).join(u' ').toUtf8() + '\n';
        return file.write(line) == line.size() ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == QLatin1String("exit"))
        return args[1].toInt();
    if (args.size() == 2 && args[0] == QLatin1String("hold-lock")) {
        venbrook::start::SingleInstance instance(args[1]);
        if (instance.claim(0) != venbrook::start::SingleInstance::Role::First)
            return 1;
        std::puts("locked");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
#ifdef _WIN32
    if (args.size() == 1 && args[0] == QLatin1String("keep-desktop")) {
        if (!GetDesktopWindow())
            return 1;
        std::puts("desktop");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
#endif
    std::fputs("usage: venbrook_test_helper append FILE TEXT... | exit CODE | hold-lock BASE | "
               "keep-desktop\n",
               stderr);
    return 2;
}
