#include "support/test_support.h"

#include "settings/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace venbrook::test {

TempConfig::TempConfig()
{
    m_hadOld = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldValue = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

TempConfig::~TempConfig()
{
    if (m_hadOld)
        qputenv("XDG_CONFIG_HOME", m_oldValue);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TempConfig::settingsFile() const
{
    return settingsFilePath();
}
QString TempConfig::planFile() const
{
    return planFilePath();
}

void TempConfig::writeSettings(const QByteArray &bytes) const
{
    writeFile(settingsFile(), bytes);
}

QByteArray TempConfig::settingsBytes() const
{
    return readFile(settingsFile());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace venbrook::test
