#pragma once
// The news addresses the user has fetched: the last one, which the web news
// window opens with, and the few before it, which it offers again.

#include "settings/text_file.h"

#include <QString>
#include <QStringList>

namespace venbrook {

// How many addresses the window offers, the last one fetched first.
inline constexpr int kRecentNewsAddresses = 5;

// The addresses stored in the settings file at path, the last fetched first,
// without empty ones or repeats.
QStringList readNewsAddresses(const QString &path);

// recent with address put first (moved there when it was further down), cut
// to kRecentNewsAddresses. An address too long to read back whole is not
// remembered: recent comes back as it was.
QStringList withNewsAddressFirst(const QStringList &recent, const QString &address);

// Stores addresses, the last fetched first, in the settings file at path, in
// one replacement of the file, into the option section it already has.
WriteResult writeNewsAddresses(const QStringList &addresses, const QString &path);

} // namespace venbrook
