#pragma once
// Readable plain text written from a stream of words and breaks, laid out as
// a browser lays out blocks: runs of blanks become one space, blocks are
// separated by at most one empty line, and the text never grows past a bound.

#include <QString>
#include <QStringView>

namespace venbrook {

class TextBuilder
{
public:
    explicit TextBuilder(qsizetype maxChars) : m_max(maxChars) {}

    // Text whose blanks (spaces, tabs, line breaks) collapse to single spaces.
    void addText(QStringView text);
    // Text kept as it is, its line breaks included.
    void addVerbatim(QStringView text);
    // A word that stays whole, such as an address, after a space.
    void addWord(QStringView word);

    // What follows starts on a new line.
    void lineBreak() { m_breaks = std::max(m_breaks, 1); }
    // What follows starts after one empty line.
    void blankLine() { m_breaks = 2; }
    // A line break of its own: two in a row leave an empty line.
    void forcedBreak() { m_breaks = std::min(m_breaks + 1, 2); }
    // Written at the start of the next line that gets any text.
    void setLinePrefix(const QString &prefix) { m_prefix = prefix; }

    // True once some text was dropped because the bound was reached.
    bool isFull() const { return m_full; }
    bool isEmpty() const { return m_out.isEmpty(); }
    QString take() { return std::exchange(m_out, {}); }

private:
    // Writes the pending breaks, prefix and space before a run of n characters;
    // false when the run does not fit.
    bool startRun(qsizetype n);
    bool atLineStart() const { return m_out.isEmpty() || m_out.back() == u'\n'; }

    QString m_out;
    qsizetype m_max;
    // Line breaks owed before the next text: 1 a new line, 2 an empty line between.
    int m_breaks = 0;
    bool m_space = false;
    bool m_full = false;
    QString m_prefix;
};

} // namespace venbrook
