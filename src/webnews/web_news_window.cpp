#include "webnews/web_news_window.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "webnews/news_address.h"
#include "webnews/news_fetcher.h"
#include "webnews/news_page.h"
#include "webnews/news_text.h"
#include "windowing/keep_above.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPromise>
#include <QTextBlock>
#include <QTextCursor>
#include <QThreadPool>

#include <memory>

namespace venbrook {

WebNewsWindow::WebNewsWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                       .heightTw = 4275,
                                       .title = QStringLiteral("Venbrook - Web News"),
                                       .titleWidthTw = 4455,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form9"));

    m_address = new QComboBox(this);
    place(m_address, kAddress, 120, 480, 4455, 285);
    m_address->setEditable(true);
    // The list holds the addresses fetched before, in the order they were.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->lineEdit()->setMaxLength(int(kMaxIniValueLength));
    m_address->lineEdit()->setPlaceholderText(
        QStringLiteral("Address of a news page or feed (http or https)"));
    nameControl(m_address, QStringLiteral("Address"));

    m_text = new QPlainTextEdit(this);
    place(m_text, kNewsText, 120, 840, 4455, 2655);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Always there, so a long page is not laid out a second time when it appears.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->installEventFilter(this);
    m_text->viewport()->installEventFilter(this);
    setTabOrder(m_address, m_text);
    // Only for reading: the cursor still walks the lines, and Tab goes on.
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setTabChangesFocus(true);
    nameControl(m_text, QStringLiteral("News"));

    ClickLabel *getNews =
        addButtonLabel(kGetNews, QStringLiteral("Get Web News"), 1320, 3600, 2055, 255);
    m_skinField = addScratchField(kSkinField, 3720, 3720, 255, 285);
    // Says how a page came and what could not be done with it.
    addHintLine(kStatusLine, 120, 3960, 4455, 255);

    m_fetcher = new NewsFetcher(this);
    m_fetcher->setObjectName(QLatin1StringView(kFetcher));

    connect(getNews, &ClickLabel::clicked, this, &WebNewsWindow::getNews);
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, &WebNewsWindow::getNews);
    connect(closeLabel(), &ClickLabel::clicked, this, &WebNewsWindow::closeWindow);
    connect(m_fetcher, &NewsFetcher::finished, this, &WebNewsWindow::convert);
    connect(m_fetcher, &NewsFetcher::failed, this, &WebNewsWindow::showFailure);
    connect(&m_converted, &QFutureWatcher<QString>::finished, this, [this] {
        m_converting = false;
        showNews(m_converted.result());
    });

    m_pieceTimer.setInterval(0);
    connect(&m_pieceTimer, &QTimer::timeout, this, &WebNewsWindow::showNextPiece);
}

void WebNewsWindow::load()
{
    keepAbove(this);
    applySkin(m_skinField, QStringLiteral("/webnews.bmp"));
    m_recent = readNewsAddresses(settingsFilePath());
    m_address->addItems(m_recent);
    m_address->setEditText(m_recent.value(0));
    m_address->setFocus();
}

bool WebNewsWindow::isBusy() const
{
    return m_fetcher->isRunning() || m_converting;
}

void WebNewsWindow::getNews()
{
    // A press while a page is on its way starts nothing new.
    if (isBusy())
        return;
    const QString typed = m_address->currentText().trimmed();
    if (typed.isEmpty()) {
        stopShowing();
        m_text->setPlainText(QStringLiteral(
            "Type the address of a news page or feed in the box above, then press Return "
            "or \"Get Web News\"."));
        m_address->setFocus();
        return;
    }
    const QUrl url = newsUrlFromText(typed);
    if (!url.isValid()) {
        showFailure(QStringLiteral("the news address is not an http or https address"));
        m_address->setFocus();
        return;
    }
    remember(url.toString());
    m_fetching = url;
    // An address typed without its scheme may come over plain http when
    // https does not answer; one typed with https:// never does.
    m_fetcher->start(url, newsTextHasScheme(typed) ? NewsFetcher::HttpFallback::No
                                                   : NewsFetcher::HttpFallback::WhenHttpsFails);
}

void WebNewsWindow::remember(const QString &address)
{
    m_address->setEditText(address);
    const QStringList recent = withNewsAddressFirst(m_recent, address);
    if (recent == m_recent)
        return;
    m_recent = recent;
    m_address->clear();
    m_address->addItems(m_recent);
    m_address->setEditText(address);
    const QString path = settingsFilePath();
    savedOrTold(this, saveOutcome(QStringLiteral("the news address"), path,
                                  writeNewsAddresses(m_recent, path)));
}

void WebNewsWindow::closeWindow()
{
    m_fetcher->cancel();
    WindowRegistry &reg = registry();
    reg.unload<WebNewsWindow>();
    reg.showHome();
}

void WebNewsWindow::convert(const QByteArray &body, const QByteArray &contentType)
{
    if (m_fetcher->fetchedUrl() != m_fetching) {
        // It came over plain http: that is the address it has, and the
        // one to remember, and the reader is told.
        m_recent.removeAll(m_fetching.toString());
        m_fetching = m_fetcher->fetchedUrl();
        remember(m_fetching.toString());
        showRestingHint(
            QStringLiteral("This came over plain http, unencrypted: https did not answer."));
    } else {
        showRestingHint(QString());
    }
    // Off the user-interface thread, so the clock and the windows keep
    // answering while a large page is read.
    auto promise = std::make_shared<QPromise<QString>>();
    m_converting = true;
    m_converted.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, body, contentType, base = m_fetching] {
        promise->start();
        promise->addResult(newsPageText(body, contentType, base, kMaxShownChars,
                                        kMaxShownLineLength, kMaxShownLines));
        promise->finish();
    });
}

void WebNewsWindow::showNews(const QString &text)
{
    stopShowing();
    m_text->setAccessibleDescription(QString());
    m_page = text;
    m_shown = nextPieceEnd(m_page, 0, kPieceChars, kPieceLines);
    m_text->setPlainText(m_page.left(m_shown));
    if (m_shown < m_page.size()) {
        // The rest follows a piece per turn, while the clock and the windows
        // keep answering; filling is no edit the user could undo.
        m_text->document()->setUndoRedoEnabled(false);
        m_pieceTimer.start();
    } else {
        m_page.clear();
    }
}

void WebNewsWindow::showNextPiece()
{
    const qsizetype end = nextPieceEnd(m_page, m_shown, kPieceChars, kPieceLines);
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_page.sliced(m_shown, end - m_shown));
    m_shown = end;
    if (m_shown >= m_page.size())
        stopShowing();
}

void WebNewsWindow::stopShowing()
{
    m_pieceTimer.stop();
    m_page.clear();
    m_shown = 0;
    m_text->document()->setUndoRedoEnabled(true);
}

void WebNewsWindow::showFailure(const QString &reason)
{
    stopShowing();
    showRestingHint(QString());
    m_text->setAccessibleDescription(QString());
    m_text->setPlainText(QStringLiteral("Could not fetch the news: ") + reason);
}

bool WebNewsWindow::openLinkAt(const QTextCursor &cursor)
{
    const QUrl url = linkOnLine(cursor.block().text(), cursor.positionInBlock());
    if (!url.isValid())
        return false;
    if (!QDesktopServices::openUrl(url)) {
        // Said where the eye is and with the text a screen reader is on.
        const QString told = QStringLiteral("No web browser could open ") + url.toString();
        holdHint(told);
        m_text->setAccessibleDescription(told);
    }
    return true;
}

bool WebNewsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Return, or a double click, on a line that holds a link opens it in the
    // user's browser.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            openLinkAt(m_text->textCursor()))
            return true;
    } else if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *click = static_cast<QMouseEvent *>(event);
        if (click->button() == Qt::LeftButton &&
            openLinkAt(m_text->cursorForPosition(click->position().toPoint())))
            return true;
    }
    return FramedWindow::eventFilter(watched, event);
}

} // namespace venbrook
