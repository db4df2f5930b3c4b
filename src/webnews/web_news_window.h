#pragma once
// Form9, the web news window: fetches the maker's news page and shows it as plain text.

#include "shell/form.h"
#include "shell/window_id.h"

#include <QTimer>

class QPlainTextEdit;

namespace venbrook {

class NewsFetcher;

class Form9 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::WebNews;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kNewsText = "Text1";
    static constexpr const char *kGetNews = "Label2";
    static constexpr const char *kSkinField = "Text2";
    static constexpr const char *kFetcher = "Inet1";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";
    // Longer lines are shown in pieces: the text box lays out each line whole.
    static constexpr qsizetype kMaxShownLineLength = 32 * 1024;
    // Lines shown of one page at most; a last line says how many more it has.
    static constexpr qsizetype kMaxShownLines = 100000;
    // A long page goes into Text1 this much per turn of the event loop.
    static constexpr qsizetype kPieceChars = 64 * 1024;
    static constexpr qsizetype kPieceLines = 2048;

    explicit Form9(WindowRegistry &registry);

    void formLoad() override;

    void Label2_Click();  // "Get Web News"
    void Label11_Click(); // "X"

protected:
    void closeRequested() override { Label11_Click(); }

private:
    void showNews(const QString &text);
    void showFailure(const QString &reason);
    void showNextPiece();
    void stopShowing();

    QPlainTextEdit *m_text;
    QString m_page; // what is still being put into Text1
    qsizetype m_shown = 0;
    QTimer m_pieceTimer;
    QLineEdit *m_skinField;
    NewsFetcher *m_fetcher; // Inet1
};

} // namespace venbrook
