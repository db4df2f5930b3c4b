#pragma once
// Shared test fixtures: an isolated configuration folder and small file helpers.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace venbrook::test {

// Points XDG_CONFIG_HOME at a fresh temporary folder for as long as it lives,
// so the settings and plan files of a test never touch the user's own.
class TempConfig
{
public:
    TempConfig();
    ~TempConfig();
    QString root() const { return m_dir.path(); }
    QString settingsFile() const;
    QString planFile() const;
    void writeSettings(const QByteArray &bytes) const;
    QByteArray settingsBytes() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldValue;
    bool m_hadOld = false;
};

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace venbrook::test
