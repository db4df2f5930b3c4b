/*
 * Builds a frameless tool window of fixed size from a frame spec. It has a title strip that drags
 * the window and two corner labels, plus helpers that place face labels, text boxes, hidden
 * scratch fields and a hint line by the spec's coordinates through twRect. The hint line starts
 * with the credit line and follows the pointer: a control given a hint shows it as the mouse moves
 * over it, the bare background shows the credit line, and a held hint survives a move that stays
 * where it was held. A skin picture is built from a folder read into a scratch field and painted
 * at the top-left. A close is refused and handed to closeRequested; minimizing goes through the
 * registry.
 */
#include "shell/form.h"

#include "settings/folder_settings.h"
#include "shell/minimizer.h"
#include "shell/skin.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace venbrook {

namespace {

void styleFaceLabel(QLabel *label, Qt::Alignment alignment)
{
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    // The system's window background and window text colours.
    QPalette pal = label->palette();
    // The background fill uses the Window role, so the label takes the Base colour and its text
    // the Text colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    label->setPalette(pal);
}

ClickLabel *makeCornerLabel(QWidget *parent, const CornerSpec &spec, const QString &text)
{
    auto *label = new ClickLabel(parent);
    label->setObjectName(QLatin1StringView(spec.name));
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    // Translucent, so whatever lies beneath the corner shows through.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setGeometry(twRect(spec.x, spec.y, spec.width, spec.height));
    return label;
}

} // namespace

Form::Form(WindowRegistry &registry, const FrameSpec &spec) : m_registry(registry)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Venbrook"));
    setFixedSize(twSize(spec.widthTw, spec.heightTw));

    m_title = addFaceLabel(kTitleStrip, spec.title, 120, 120, spec.titleWidthTw, 255);
    // Copied from the label's text once, at construction; a later title change does not update the
    // property.
    setProperty(Minimizer::kCaptionProperty, m_title->text());
    // Stacked above the title strip, so they get the clicks over its right end.
    m_minimize = makeCornerLabel(this, spec.minimize, QStringLiteral("-"));
    m_close = makeCornerLabel(this, spec.close, QStringLiteral("X"));

    connect(m_title, &ClickLabel::mouseDown, this, [this](Qt::MouseButton, QPointF pos) {
        // Any button pressed on the strip, the second press of a double click included, starts the
        // drag. The press point is mapped from the strip into the window's coordinates, and
        // dragEnded is passed as the callback.
        Dos322::DragForm(this, m_title->mapTo(this, pos), [this] { dragEnded(); });
    });
    connect(m_minimize, &ClickLabel::clicked, this, &Form::minimizeWindow);

    if (spec.centred) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Example: a 1920 x 1040 work area at 0,0 has centre (959,519); a 400 x 300 window has
            // centre (199,149), so its top-left goes to (760,370). With no primary screen the
            // position is left as it is.
            move(area.center() - rect().center());
        }
    }
}

QString Form::creditLine()
{
    return QStringLiteral("Venbrook by the Venbrook developers, 2026");
}

void Form::place(QWidget *control, const char *name, int x, int y, int w, int h)
{
    control->setObjectName(QLatin1StringView(name));
    control->setGeometry(twRect(x, y, w, h));
}

ClickLabel *Form::addFaceLabel(const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *label = new ClickLabel(this);
    place(label, name, x, y, w, h);
    label->setText(text);
    styleFaceLabel(label, Qt::AlignCenter);
    return label;
}

ClickLabel *Form::addHiddenLabel(const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *label = new ClickLabel(this);
    place(label, name, x, y, w, h);
    label->setText(text);
    label->hide();
    return label;
}

QLineEdit *Form::addTextBox(const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *box = new QLineEdit(this);
    place(box, name, x, y, w, h);
    box->setText(text);
    return box;
}

QLineEdit *Form::addScratchField(const char *name, int x, int y, int w, int h)
{
    // Hidden and out of the focus chain, it only carries text between calls such as readSkinInto
    // and applySkinFrom.
    QLineEdit *box = addTextBox(name, QLatin1StringView(name), x, y, w, h);
    box->hide();
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

ClickLabel *Form::addHintLine(const char *name, int x, int y, int w, int h)
{
    m_hintLine = new ClickLabel(this);
    place(m_hintLine, name, x, y, w, h);
    m_hintLine->setText(creditLine());
    styleFaceLabel(m_hintLine, Qt::AlignLeft | Qt::AlignVCenter);
    // Tracking on the form itself lets mouseMoveEvent reset the hint over the bare background with
    // no button held.
    setMouseTracking(true);
    return m_hintLine;
}

void Form::setHint(ClickLabel *control, const QString &hint)
{
    control->setMouseTracking(true);
    // The hint is captured by value; each move over the control shows it unless a hold is in force
    // at the same pointer spot.
    connect(control, &ClickLabel::mouseMoved, this, [this, hint] { hintFromPointer(hint); });
}

void Form::showHint(const QString &text)
{
    // Any shown hint ends a hold; holdHint sets it again right after this call.
    m_hintHeld = false;
    if (m_hintLine)
        m_hintLine->setText(text);
}

void Form::holdHint(const QString &text)
{
    showHint(text);
    // A closing popup can be followed by a move event without any real
    // movement; only a move away from here counts.
    m_hintHeld = true;
    m_hintHeldAt = QCursor::pos();
}

void Form::hintFromPointer(const QString &text)
{
    // Example: a hold at (300,200) keeps its text through a move event at (300,200), and a move to
    // (301,200) replaces it.
    if (m_hintHeld && QCursor::pos() == m_hintHeldAt)
        return;
    showHint(text);
}

void Form::readSkinInto(QLineEdit *scratch)
{
    scratch->setText(readSkinFolder());
}

void Form::applySkinFrom(const QLineEdit *scratch, const QString &bitmapName)
{
    const QString path = skinBitmapPath(scratch->text(), bitmapName);
    // With no picture path, the current skin stays.
    if (path.isEmpty())
        return;
    m_skin = loadSkinPicture(path, size(), palette().color(QPalette::Window));
    update();
}

void Form::applySkin(QLineEdit *scratch, const QString &bitmapName)
{
    readSkinInto(scratch);
    // The folder must be in the scratch field before the picture path is built from it.
    applySkinFrom(scratch, bitmapName);
}

void Form::minimizeWindow()
{
    m_registry.minimize(this);
}

void Form::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_skin.isNull())
        return;
    // At the top-left at its own size: a smaller picture leaves the plain
    // background, a larger one is cut at the window's edges.
    QPainter painter(this);
    // A null skin, from no skin ever applied, leaves only the plain background.
    painter.drawPixmap(0, 0, m_skin);
}

void Form::mouseMoveEvent(QMouseEvent *event)
{
    // Over the bare background (not over a control) the hint line rests.
    if (m_hintLine && !childAt(event->position().toPoint()))
        hintFromPointer(creditLine());
    QWidget::mouseMoveEvent(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    // The close is ignored, so the window stays open; closeRequested is called in its place.
    event->ignore();
    closeRequested();
}

} // namespace venbrook
