#include "app/single_instance.h"

#include "settings/paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#elif defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#else
#include <QLockFile>
#endif

namespace venbrook::start {

namespace {

// The folder's canonical spelling, also for a folder that does not exist yet:
// the deepest existing parent is resolved and the rest appended, so the key
// stays the same once the program has created the folder.
QString stableSpelling(const QString &folder)
{
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QString rest;
    while (!QFileInfo::exists(path)) {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash <= 0)
            return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
        rest.prepend(path.sliced(slash));
        path.truncate(slash);
    }
    const QString spelling = QFileInfo(path).canonicalFilePath() + rest;
#ifdef Q_OS_WIN
    // Letter case names no other folder here.
    return spelling.toLower();
#else
    return spelling;
#endif
}

} // namespace

// The lock itself: a lock on the lock file that the system lets go of when
// the process ends, however it ends, so a crashed program never leaves a lock
// behind, and whatever the file holds means nothing. Never a process id
// written into the file (QLockFile): ids are used again, under Wine at once,
// and a dead program's id then blocks every later start. On Unix an flock;
// on Windows LockFileEx on a handle no launched program inherits. Taking it
// writes nothing to disk (QLockFile syncs its file, 10 ms on a busy disk).
// The file stays when the program ends: removing it while a later start has
// it open would let two programs each lock a file of that name.
class InstanceLock
{
public:
    enum class Result { Taken, Held, Failed };

    explicit InstanceLock(const QString &path) : m_path(path) {}
    ~InstanceLock()
    {
#if defined(Q_OS_WIN)
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
#elif defined(Q_OS_UNIX)
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result tryTake(QString *error)
    {
#if defined(Q_OS_WIN)
        if (m_handle == INVALID_HANDLE_VALUE)
            m_handle = CreateFileW(
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_path).utf16()),
                GENERIC_READ | GENERIC_WRITE,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED whole{};
        if (m_handle != INVALID_HANDLE_VALUE &&
            LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &whole))
            m_taken = true;
        else if (const DWORD code = GetLastError();
                 m_handle != INVALID_HANDLE_VALUE && code == ERROR_LOCK_VIOLATION)
            return Result::Held;
        else
            *error = QStringLiteral("cannot lock %1: %2")
                         .arg(QDir::toNativeSeparators(m_path), qt_error_string(int(code)));
#elif defined(Q_OS_UNIX)
        if (m_fd < 0)
            m_fd =
                ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            m_taken = true;
        else if (m_fd >= 0 && errno == EWOULDBLOCK)
            return Result::Held;
        else
            *error = QStringLiteral("cannot lock %1: %2")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
#else
        m_lock.setStaleLockTime(0); // only a dead holder makes it stale, never its age
        if (m_lock.tryLock(0))
            m_taken = true;
        else if (m_lock.error() == QLockFile::LockFailedError)
            return Result::Held;
        else
            *error = QStringLiteral("cannot lock %1").arg(m_path);
#endif
        return m_taken ? Result::Taken : Result::Failed;
    }

    bool taken() const
    {
        return m_taken;
    }

private:
    QString m_path;
    bool m_taken = false;
#if defined(Q_OS_WIN)
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#elif defined(Q_OS_UNIX)
    int m_fd = -1;
#else
    QLockFile m_lock{m_path};
#endif
};

QString instanceBasePath(const QString &runtimeFolder, const QString &configFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(stableSpelling(configFolder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(runtimeFolder).filePath(QStringLiteral("venbrook-") + QString::fromLatin1(hash));
}

QString instanceBasePath()
{
#ifdef Q_OS_WIN
    // This machine's own application data (%LOCALAPPDATA%\Venbrook): a lock
    // has no business in a roaming profile, nor in the home folder, where
    // Qt's runtime folder lies on Windows.
    QString folder = appDataFolder(AppDataFolder::Local);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return instanceBasePath(QDir(folder).filePath(QStringLiteral("Venbrook")), configFolderPath());
#else
    // Without a runtime folder of its own (another user made the fallback
    // /tmp/runtime-$USER), the settings folder holds the lock: unchecked, two
    // programs would write the same files.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return instanceBasePath(runtime.isEmpty() ? configFolderPath() : runtime, configFolderPath());
#endif
}

SingleInstance::SingleInstance(const QString &basePath) : m_basePath(basePath) {}

SingleInstance::~SingleInstance()
{
    close();
}

QString SingleInstance::lockPath() const
{
    return m_basePath + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
#ifdef Q_OS_WIN
    // A named pipe: pipes have a namespace of their own, not a folder. The
    // name's hash stands for the settings folder, which lies in the user's
    // profile, so another user's program has another name.
    return QFileInfo(m_basePath).fileName();
#else
    return m_basePath + QStringLiteral(".socket");
#endif
}

SingleInstance::Role SingleInstance::claim(int timeoutMs)
{
    m_role = claimRole(timeoutMs);
    return m_role;
}

SingleInstance::Role SingleInstance::claimRole(int timeoutMs)
{
    if (m_basePath.isEmpty()) {
        m_error = QStringLiteral("no runtime folder");
        return Role::Unchecked;
    }
    delete m_client;
    m_client = nullptr;
    // The settings folder, when it holds the lock, may not be there yet.
    QDir().mkpath(QFileInfo(lockPath()).absolutePath());
    m_lock = std::make_unique<InstanceLock>(lockPath());
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const InstanceLock::Result result = m_lock->tryTake(&m_error);
        if (result == InstanceLock::Result::Taken)
            return Role::First;
        if (result == InstanceLock::Result::Failed) {
            m_lock.reset();
            return Role::Unchecked;
        }
        // Held by a running program, which listens once it is up.
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(socketPath());
        if (socket->waitForConnected(100)) {
            m_client = socket.release();
            m_client->setParent(this);
            m_lock.reset();
            return Role::Second;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the running Venbrook (%1) does not answer").arg(lockPath());
            m_lock.reset();
            return Role::NoAnswer;
        }
        QThread::msleep(20);
    }
}

SingleInstance::Role SingleInstance::claimOrHandOver(const Request &request)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (claim() != Role::Second)
            return m_role;
        if (handOver(request))
            return m_role;
        if (request.command != Request::Command::Show) {
            m_error = QStringLiteral("the running Venbrook did not answer, so it may not have "
                                     "done that");
            break;
        }
    }
    m_role = Role::NoAnswer;
    return m_role;
}

void SingleInstance::close()
{
    // The socket first: a later start that finds the lock free must find no
    // one listening.
    m_server.reset();
    m_lock.reset();
}

bool SingleInstance::handOver(const Request &request, int timeoutMs)
{
    m_answer = {};
    if (!m_client)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    m_client->write(encodeRequest(request));
    // An answer is one short line; a running program that says more is no Venbrook.
    constexpr qsizetype kMaxAnswerBytes = 64 * 1024;
    QByteArray reply;
    while (!reply.endsWith('\n') && reply.size() < kMaxAnswerBytes && !deadline.hasExpired()) {
        if (m_client->bytesToWrite() > 0)
            m_client->waitForBytesWritten(int(deadline.remainingTime()));
        if (m_client->waitForReadyRead(int(deadline.remainingTime())))
            reply += m_client->readAll();
        else if (m_client->state() != QLocalSocket::ConnectedState)
            break;
    }
    const std::optional<Answer> answer = parseAnswer(reply);
    if (!answer) {
        m_error = QStringLiteral("the running Venbrook did not answer");
        return false;
    }
    m_answer = *answer;
    return true;
}

bool SingleInstance::listen()
{
    if (!m_lock || !m_lock->taken())
        return false;
    m_server = std::make_unique<QLocalServer>();
    // No access options on Unix: the runtime folder is the user's alone (mode
    // 0700, which Qt checks), and with them Qt builds the socket in a
    // temporary folder and moves it, which costs milliseconds. A Windows pipe
    // is seen by every user of the machine: only this one may connect.
#ifdef Q_OS_WIN
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(socketPath()))
        return true;
    // A socket left by a crashed program: ours now, since we hold the lock.
    QLocalServer::removeServer(socketPath());
    if (m_server->listen(socketPath()))
        return true;
    m_error = QStringLiteral("cannot listen on %1: %2").arg(socketPath(), m_server->errorString());
    m_server.reset();
    return false;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A later start says one line at once. Whatever else a client does,
        // it is dropped: one that keeps silent, one that says more than a
        // request holds (after it is told so), the oldest when too many are
        // open. Otherwise a client could fill the memory, or use up the
        // descriptors, after which the server could accept no one ever again.
        m_clients.removeAll(nullptr);
        m_clients.append(socket);
        if (m_clients.size() > kMaxClients)
            drop(m_clients.takeFirst());
        socket->setReadBufferSize(kMaxRequestBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { drop(socket); });
        deadline->start(kClientTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    ParsedRequest parsed;
    if (socket->canReadLine())
        parsed = parseRequest(socket->readLine(kMaxRequestBytes + 1));
    else if (socket->bytesAvailable() >= kMaxRequestBytes)
        parsed.error = QStringLiteral("a request longer than %1 bytes").arg(kMaxRequestBytes);
    else
        return; // the rest of the line is still on its way
    // One line per client: what follows it is never read.
    disconnect(socket, nullptr, this, nullptr);
    Answer answer;
    if (!parsed.error.isEmpty()) {
        answer.text = QStringLiteral("The running Venbrook refused %1.").arg(parsed.error);
    } else if (parsed.request.command == Request::Command::Show) {
        emit activationRequested();
        answer.done = true;
    } else if (m_handler) {
        answer = m_handler(parsed.request);
    } else {
        answer.text = QStringLiteral("The running Venbrook cannot do that.");
    }
    socket->write(encodeAnswer(parsed.request.command, answer));
    socket->flush();
    // The client's time began before the request was carried out: it gets
    // time again to take the answer.
    if (auto *deadline = socket->findChild<QTimer *>())
        deadline->start(kClientTimeoutMs);
    socket->disconnectFromServer();
}

void SingleInstance::drop(QLocalSocket *socket)
{
    if (!socket)
        return;
    socket->abort();
    socket->deleteLater();
}

} // namespace venbrook::start
