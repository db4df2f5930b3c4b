/*
 * Keeps the recently fetched news addresses in the option section of a settings file, one per key,
 * in a fixed key order. readNewsAddresses drops blanks and repeats as it reads, and
 * withNewsAddressFirst builds the list to store. writeNewsAddresses pairs each address with the
 * next key.
 */
#include "webnews/news_address.h"

#include "settings/ini.h"
#include "settings/setting_keys.h"

namespace venbrook {

namespace {

// The current address key, then recentNewsUrl(1) to recentNewsUrl(kRecentNewsAddresses - 1): five
// keys with the constant at 5.
QStringList keysInOrder()
{
    QStringList keys{keys::newsUrl};
    for (int n = 1; n < kRecentNewsAddresses; ++n)
        keys << keys::recentNewsUrl(n);
    return keys;
}

} // namespace

QStringList readNewsAddresses(const QString &path)
{
    QStringList addresses;
    for (const QString &value : readIniValues(keys::sectionOption, keysInOrder(), path)) {
        const QString address = value.trimmed();
        if (!address.isEmpty() && !addresses.contains(address))
            addresses << address;
    }
    return addresses;
}

QStringList withNewsAddressFirst(const QStringList &recent, const QString &address)
{
    if (address.isEmpty() || address.size() > kMaxIniValueLength)
        return recent;
    QStringList addresses{address};
    for (const QString &earlier : recent) {
        if (addresses.size() == kRecentNewsAddresses)
            break;
        if (earlier != address)
            addresses << earlier;
    }
    return addresses;
}

WriteResult writeNewsAddresses(const QStringList &addresses, const QString &path)
{
    const QStringList keys = keysInOrder();
    IniKeyValues values;
    // Addresses beyond the number of keys are not stored.
    for (qsizetype i = 0; i < addresses.size() && i < keys.size(); ++i)
        values.append({keys.at(i), addresses.at(i)});
    return writeIniValues(keys::sectionOption, values, path);
}

} // namespace venbrook
