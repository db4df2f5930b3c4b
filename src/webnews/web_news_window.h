#pragma once
// The web news window: fetches the news page or feed at the address
// typed into it and shows it as plain text a person can read.

#include "shell/framed_window.h"
#include "shell/window_id.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QComboBox;
class QPlainTextEdit;
class QTextCursor;

namespace venbrook {

class NewsFetcher;

class WebNewsWindow : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::WebNews;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kNewsText = "Text1";
    static constexpr const char *kAddress = "Text3";
    static constexpr const char *kGetNews = "Label2";
    static constexpr const char *kSkinField = "Text2";
    static constexpr const char *kFetcher = "Inet1";
    static constexpr const char *kStatusLine = "Label3";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";
    // Longer lines are shown in pieces: the text box lays out each line whole.
    static constexpr qsizetype kMaxShownLineLength = 32 * 1024;
    // Lines shown of one page at most; a last line says how many more it has.
    static constexpr qsizetype kMaxShownLines = 100000;
    // A page or feed as text is never longer than the longest body fetched.
    static constexpr qsizetype kMaxShownChars = 10 * 1024 * 1024;
    // A long page goes into the text box this much per turn of the event loop.
    static constexpr qsizetype kPieceChars = 64 * 1024;
    static constexpr qsizetype kPieceLines = 2048;

    explicit WebNewsWindow(WindowRegistry &registry);

    void load() override;

    // Fetches the page or feed at the address and shows it as text.
    void getNews();
    void closeWindow();

    // True from "Get Web News" until the page is shown or the fetch failed.
    bool isBusy() const;

protected:
    void closeRequested() override { closeWindow(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remember(const QString &address);
    void convert(const QByteArray &body, const QByteArray &contentType);
    void showNews(const QString &text);
    void showFailure(const QString &reason);
    void showNextPiece();
    void stopShowing();
    // Opens the link on the line of the text box at cursor; false when it holds none.
    bool openLinkAt(const QTextCursor &cursor);

    QComboBox *m_address;
    QPlainTextEdit *m_text;
    QStringList m_recent; // the addresses offered, the last fetched first
    QUrl m_fetching;      // the address of the page being fetched and converted
    QFutureWatcher<QString> m_converted;
    bool m_converting = false; // until the converted text is being shown
    QString m_page;            // what is still being put into the text box
    qsizetype m_shown = 0;
    QTimer m_pieceTimer;
    QLineEdit *m_skinField;
    NewsFetcher *m_fetcher; // Inet1
};

} // namespace venbrook
