#pragma once
// The text of an INI file as Windows' profile functions read and write it, kept
// line by line so that an edit leaves every other line exactly as it was.

#include "settings/text_codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace venbrook {

class IniDocument
{
public:
    IniDocument() = default;
    explicit IniDocument(const QString &text);

    // The document in a file's bytes, remembering the encoding they were read in.
    static IniDocument fromBytes(const QByteArray &bytes);

    // The value of the first matching key in the first matching section, with
    // blanks around it and one pair of enclosing quotes removed.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Replaces the first matching key's value, keeping its spelling, or adds
    // the key at the end of its section, or adds the section at the end.
    void setValue(const QString &section, const QString &key, const QString &value);

    // The file's text with CR LF after every line.
    QString toText() const;

    // The file's bytes in the encoding it was read in, with its byte-order
    // mark, unless in that encoding the next read would decode the file
    // otherwise: then in UTF-8, so that every value reads back as it is.
    QByteArray toBytes() const;

    const QStringList &lines() const { return m_lines; }

private:
    struct SectionRange
    {
        qsizetype header = -1; // index of the "[name]" line
        qsizetype end = 0;     // one past the section's last line
    };
    std::optional<SectionRange> findSection(QStringView section) const;

    QStringList m_lines;
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_hadBom = false;
};

// A value written so that the reader's trimming and unquoting give it back unchanged.
QString quoteIniValueIfNeeded(const QString &value);

} // namespace venbrook
