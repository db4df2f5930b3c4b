#include "music/music_player_window.h"

#include "music/media_player.h"
#include "music/music_setup_window.h"
#include "music/player_state.h"
#include "settings/folder_settings.h"
#include "shell/file_list.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace venbrook {

namespace {

constexpr int kFullHeightTw = 3045;
constexpr int kCompactHeightTw = 1140;

const QString kMiniCaption = QStringLiteral("Mini");
const QString kExtendCaption = QStringLiteral("Extend");
const QString kAttachCaption = QStringLiteral("Attach");
const QString kDetachCaption = QStringLiteral("Detach");

} // namespace

bool Form7::isDocked() const
{
    // The caption is the docking state: "Detach" while docked.
    return m_attach->text() == kDetachCaption;
}

Form7::Form7(WindowRegistry &registry)
    : Form(registry, FrameSpec{.widthTw = 4680,
                               .heightTw = kFullHeightTw,
                               .title = QStringLiteral("Venbrook - Music Player"),
                               .titleWidthTw = 4455,
                               .minimize = {kMinimize, 4080, 120, 255, 255},
                               .close = {kClose, 4320, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form7"));
    m_skinField = addScratchField(kSkinField, 600, 360, 495, 285);
    m_fileName = addFaceLabel(kFileName, QString(), 120, 480, 4455, 255);
    m_fileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_state = addHiddenLabel(kState, player::stateInitial, 2520, 720, 375, 135);
    // Neighbouring buttons overlap by 15 twips so that their borders coincide.
    m_play = addButtonLabel(kPlay, QStringLiteral("Play"), 120, 840, 735, 255);
    ClickLabel *pause = addButtonLabel(kPause, QStringLiteral("Pause"), 840, 840, 735, 255);
    ClickLabel *stop = addButtonLabel(kStop, QStringLiteral("Stop"), 1560, 840, 735, 255);
    ClickLabel *setup = addButtonLabel(kSetup, QStringLiteral("Setup"), 2280, 840, 735, 255);
    m_attach = addButtonLabel(kAttach, kAttachCaption, 3000, 840, 735, 255);
    m_mini = addButtonLabel(kMini, kMiniCaption, 3720, 840, 855, 255);
    m_files = new FileList(this);
    place(m_files, kFiles, 120, 1200, 4455, 1785);
    m_files->setPattern(kMusicFilePattern);
    nameControl(m_files, QStringLiteral("Music files"));
    m_files->setFocus(); // where a file is chosen

    m_player = new MediaPlayer(this);
    m_player->setObjectName(QLatin1StringView(kPlayer));

    m_dockTimer.setObjectName(QLatin1StringView(kDockTimer));
    m_dockTimer.setSingleShot(true);
    m_dockTimer.setInterval(0);
    connect(&m_dockTimer, &QTimer::timeout, this, &Form7::Timer1_Timer);
    // A docked player stays under the main bar even when the bar is closed
    // (the next step creates it again, hidden) or created anew.
    connect(&registry, &WindowRegistry::formUnloaded, this, [this](int id) {
        if (id == this->registry().homeId() && isDocked())
            m_dockTimer.start();
    });
    connect(&registry, &WindowRegistry::formLoaded, this, [this](int id) {
        if (id == this->registry().homeId() && isDocked())
            m_dockTimer.start();
    });

    // The chosen file follows the selection however it changed: a click, the
    // arrow keys, Home/End, Page Up/Down or a typed letter. Enter plays it.
    connect(m_files, &FileList::fileClicked, this, &Form7::File1_Click);
    connect(m_files, &QListWidget::itemSelectionChanged, this, [this] {
        const QString name = m_files->selectedFileName();
        if (!name.isEmpty())
            File1_Click(name);
    });
    connect(m_files, &FileList::fileDoubleClicked, this, &Form7::File1_DblClick);
    m_files->installEventFilter(this);
    connect(m_play, &ClickLabel::clicked, this, &Form7::Label3_Click);
    connect(pause, &ClickLabel::clicked, this, &Form7::Label4_Click);
    connect(stop, &ClickLabel::clicked, this, &Form7::Label5_Click);
    connect(m_mini, &ClickLabel::clicked, this, &Form7::Label6_Click);
    connect(setup, &ClickLabel::clicked, this, &Form7::Label7_Click);
    connect(m_attach, &ClickLabel::clicked, this, &Form7::Label9_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form7::Label11_Click);
}

void Form7::formLoad()
{
    Dos322::SetOnTop(this);
    // An empty setting or a folder that is gone gives an empty list.
    m_files->setPath(readMusicFolder());
    applySkin(m_skinField, QStringLiteral("/musicplayer.bmp"));
}

void Form7::File1_Click(const QString &name)
{
    if (name != m_fileName->text())
        clearUnplayable();
    m_fileName->setText(name);
}

void Form7::File1_DblClick(const QString &name)
{
    File1_Click(name);
    Label3_Click();
}

void Form7::Label3_Click()
{
    const QString name = m_fileName->text();
    const QString chosen = player::musicPath(m_files->path(), name);
    const QString paused = m_player->isPaused() ? m_player->loadedPath() : QString();
    if (player::playAction(m_state->text(), chosen, paused) == player::PlayAction::Resume) {
        m_player->play();
        return;
    }
    if (m_player->open(chosen))
        clearUnplayable();
    else
        showUnplayable(name, m_player->errorString());
}

void Form7::Label4_Click()
{
    m_player->pause();
    m_state->setText(player::statePause);
}

void Form7::Label5_Click()
{
    m_player->stop();
    m_state->setText(player::stateStop);
}

void Form7::Label6_Click()
{
    const bool shrink = m_mini->text() == kMiniCaption;
    setFixedSize(width(), tw(shrink ? kCompactHeightTw : kFullHeightTw));
    m_mini->setText(shrink ? kExtendCaption : kMiniCaption);
    // The list is cut off: out of Tab's round and a screen reader's sight. A
    // focus it held stays on this button, unmarked, as a click left it.
    if (shrink && m_files->hasFocus())
        m_mini->setFocus(Qt::OtherFocusReason);
    m_files->setVisible(!shrink);
}

void Form7::Label9_Click()
{
    const bool dock = !isDocked();
    m_attach->setText(dock ? kDetachCaption : kAttachCaption);
    minimizeLabel()->setEnabled(!dock);
    if (dock) {
        Timer1_Timer();
    } else {
        m_dockTimer.stop();
        followBar(nullptr);
    }
}

void Form7::Timer1_Timer()
{
    if (!isDocked() || registry().find<Form7>() != this)
        return; // undocked, or being unloaded: never bring the bar back then
    // A reference: a main bar that was closed is created again, hidden.
    QWidget *bar = registry().home();
    if (!bar)
        return;
    followBar(bar);
    move(bar->x(), bar->y() + bar->height());
}

void Form7::followBar(QWidget *bar)
{
    if (bar == m_bar)
        return;
    if (m_bar)
        m_bar->removeEventFilter(this);
    m_bar = bar;
    if (m_bar)
        m_bar->installEventFilter(this);
}

bool Form7::eventFilter(QObject *watched, QEvent *event)
{
    // The main bar moved (or changed size): step at once, so the player
    // follows a drag as it happens and costs nothing while the bar stands still.
    if (watched == m_bar && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Timer1_Timer();
    if (watched == m_files && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QString name = m_files->selectedFileName();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !name.isEmpty()) {
            File1_DblClick(name);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void Form7::Label7_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form7>(); // playback ends with the window
    reg.show<Form8>();
}

void Form7::Label11_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form7>();
    reg.showHome();
}

void Form7::showUnplayable(const QString &name, const QString &reason)
{
    // The file name stays as chosen; the label tells that it could not be played.
    const QString what = name.isEmpty() ? QStringLiteral("No file is chosen.")
                                        : QStringLiteral("Could not play %1").arg(name);
    const QString tip = QStringLiteral("<p style='white-space:pre'>%1<br>%2</p>")
                            .arg(what.toHtmlEscaped(), reason.toHtmlEscaped());
    m_fileName->setToolTip(tip);
    QPalette pal = m_fileName->palette();
    pal.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    m_fileName->setPalette(pal);
    // Said by a screen reader with either control that plays, when it has the focus.
    const QString told = what + u'\n' + reason;
    m_play->setAccessibleDescription(told);
    m_files->setAccessibleDescription(told);
    if (isVisible())
        QToolTip::showText(m_fileName->mapToGlobal(QPoint(0, m_fileName->height())), tip,
                           m_fileName);
}

void Form7::clearUnplayable()
{
    if (m_fileName->toolTip().isEmpty())
        return;
    m_fileName->setToolTip(QString());
    m_play->setAccessibleDescription(QString());
    m_files->setAccessibleDescription(QString());
    QPalette pal = m_fileName->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    m_fileName->setPalette(pal);
    QToolTip::hideText();
}

} // namespace venbrook
