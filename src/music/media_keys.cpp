/*
 * On Windows, claims the four media keys as thread hot keys and turns their WM_HOTKEY messages
 * into this object's signals through a native event filter; elsewhere the hidden struct is empty
 * and active always returns false.
 */
#include "music/media_keys.h"

#ifdef Q_OS_WIN
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>
#endif

namespace venbrook {

#ifdef Q_OS_WIN

namespace {

// Thread hot keys: no window is needed, the message comes to this thread.
constexpr int kFirstHotKeyId = 0xB000;

} // namespace

struct MediaKeys::HotKeys : QAbstractNativeEventFilter
{
    explicit HotKeys(MediaKeys *mediaKeys) : owner(mediaKeys)
    {
        const UINT keys[] = {VK_MEDIA_PLAY_PAUSE, VK_MEDIA_STOP, VK_MEDIA_NEXT_TRACK,
                             VK_MEDIA_PREV_TRACK};
        // Each key is registered on its own, so one that another program holds fails alone and the
        // rest still work.
        for (int i = 0; i < 4; ++i)
            registered[i] = RegisterHotKey(nullptr, kFirstHotKeyId + i, MOD_NOREPEAT, keys[i]);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~HotKeys() override
    {
        // The application may already be gone; then there is no filter to remove.
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        for (int i = 0; i < 4; ++i)
            if (registered[i])
                UnregisterHotKey(nullptr, kFirstHotKeyId + i);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // Thread hot keys arrive with no window, so a message that has one is not ours.
        if (msg->message != WM_HOTKEY || msg->hwnd != nullptr)
            return false;
        // The offset from kFirstHotKeyId indexes keys in the constructor, 0 play/pause through 3
        // previous; returning true consumes the message.
        switch (int(msg->wParam) - kFirstHotKeyId) {
        case 0:
            emit owner->playPausePressed();
            return true;
        case 1:
            emit owner->stopPressed();
            return true;
        case 2:
            emit owner->nextPressed();
            return true;
        case 3:
            emit owner->previousPressed();
            return true;
        default:
            return false;
        }
    }

    MediaKeys *owner;
    bool registered[4] = {};
};

MediaKeys::MediaKeys(QObject *parent) : QObject(parent), m_keys(std::make_unique<HotKeys>(this)) {}

bool MediaKeys::active() const
{
    // True when at least one registration succeeded.
    for (const bool taken : m_keys->registered)
        if (taken)
            return true;
    return false;
}

#else

struct MediaKeys::HotKeys
{
};

MediaKeys::MediaKeys(QObject *parent) : QObject(parent) {}

bool MediaKeys::active() const
{
    return false;
}

#endif

// Defined here, where HotKeys is complete, so the unique_ptr can destroy it.
MediaKeys::~MediaKeys() = default;

} // namespace venbrook
