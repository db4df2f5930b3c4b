#include "webnews/web_news_window.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"
#include "webnews/news_fetcher.h"
#include "webnews/news_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace venbrook {

Form9::Form9(WindowRegistry &registry)
    : Form(registry, FrameSpec{.widthTw = 4680,
                               .heightTw = 3555,
                               .title = QStringLiteral("Venbrook - Web News"),
                               .titleWidthTw = 4455,
                               .minimize = {kMinimize, 4080, 120, 255, 255},
                               .close = {kClose, 4320, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form9"));

    m_text = new QPlainTextEdit(this);
    place(m_text, kNewsText, 120, 480, 4455, 2655);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Always there, so a long page is not laid out a second time when it appears.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only for reading: the cursor still walks the lines, and Tab goes on.
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setTabChangesFocus(true);
    nameControl(m_text, QStringLiteral("News"));

    ClickLabel *getNews =
        addButtonLabel(kGetNews, QStringLiteral("Get Web News"), 1320, 3240, 2055, 255);
    m_skinField = addScratchField(kSkinField, 3720, 3360, 255, 285);

    m_fetcher = new NewsFetcher(this);
    m_fetcher->setObjectName(QLatin1StringView(kFetcher));

    connect(getNews, &ClickLabel::clicked, this, &Form9::Label2_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form9::Label11_Click);
    connect(m_fetcher, &NewsFetcher::finished, this, &Form9::showNews);
    connect(m_fetcher, &NewsFetcher::failed, this, &Form9::showFailure);

    m_pieceTimer.setInterval(0);
    connect(&m_pieceTimer, &QTimer::timeout, this, &Form9::showNextPiece);
}

void Form9::formLoad()
{
    Dos322::SetOnTop(this);
    applySkin(m_skinField, QStringLiteral("/webnews.bmp"));
}

void Form9::Label2_Click()
{
    // A press while a fetch runs starts nothing new.
    if (m_fetcher->isRunning())
        return;
    // Read at each press, so an address the user just stored counts at once.
    const QString stored =
        Dos322::GetFromINI(keys::sectionOption, keys::newsUrl, settingsFilePath());
    if (stored.trimmed().isEmpty()) {
        m_fetcher->start();
        return;
    }
    const QUrl url = newsUrlFromSetting(stored);
    if (!url.isValid()) {
        showFailure(QStringLiteral("the news address is not an http or https address"));
        return;
    }
    m_fetcher->start(url);
}

void Form9::Label11_Click()
{
    m_fetcher->cancel();
    WindowRegistry &reg = registry();
    reg.unload<Form9>();
    reg.showHome();
}

void Form9::showNews(const QString &text)
{
    stopShowing();
    m_page = withLinesCapped(withOverlongLinesBroken(text, kMaxShownLineLength), kMaxShownLines);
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

void Form9::showNextPiece()
{
    const qsizetype end = nextPieceEnd(m_page, m_shown, kPieceChars, kPieceLines);
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_page.sliced(m_shown, end - m_shown));
    m_shown = end;
    if (m_shown >= m_page.size())
        stopShowing();
}

void Form9::stopShowing()
{
    m_pieceTimer.stop();
    m_page.clear();
    m_shown = 0;
    m_text->document()->setUndoRedoEnabled(true);
}

void Form9::showFailure(const QString &reason)
{
    stopShowing();
    m_text->setPlainText(QStringLiteral("Could not fetch the news: ") + reason);
}

} // namespace venbrook
