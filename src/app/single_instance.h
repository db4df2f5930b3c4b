#pragma once
// One Venbrook per user and settings folder, so two programs never write the
// same two files. The first start holds a lock file in the runtime folder and
// listens on a local socket beside it; a later start finds the lock held,
// hands its request to the running program over the socket (bring the main bar
// forward, open the planner, add an entry, ...), shows the answer, and ends.
// A crashed program holds no lock: the system lets go of it with the process.

#include "app/instance_request.h"

#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace venbrook::start {

// The path, without extension, of the lock and the socket for the settings
// folder configFolder: in runtimeFolder (the user's own, mode 0700), named
// after a hash of the folder so that a program with another settings folder (a
// test's) is another instance, and the socket path stays short whatever the
// folder's length. Two spellings of one folder (a symbolic link) name one key.
QString instanceBasePath(const QString &runtimeFolder, const QString &configFolder);

// The same for this user's settings folder, in the runtime folder or, when
// the user has no usable one, in the settings folder itself.
QString instanceBasePath();

class InstanceLock;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        First,     // holds the lock: run, then listen()
        Second,    // another program holds it and answers: handOver(), then end
        Unchecked, // the lock could not be used (see error()): run without it
        NoAnswer,  // another program holds it but never answered (see error())
    };

    explicit SingleInstance(const QString &basePath);
    ~SingleInstance() override;

    // Takes the lock, or finds the program that holds it; a program that is
    // still starting is waited for up to timeoutMs to listen.
    Role claim(int timeoutMs = 5000);

    // Second: hands request to the running program; true once it has
    // answered (answer() says what), done or refused.
    bool handOver(const Request &request = {}, int timeoutMs = kAnswerTimeoutMs);

    // claim() and, for Second, handOver(): Second once the running program
    // has answered. A program that ends meanwhile (it holds the lock but
    // answers no more) is asked once more to show its bar, and this start
    // may become First; any other request is never sent twice, since the
    // program may have carried it out before it went.
    Role claimOrHandOver(const Request &request = {});

    // The running program's answer to the last handOver().
    Answer answer() const { return m_answer; }

    // Stops listening and lets go of the lock, as the program ends.
    void close();

    // First: listens for later starts (needs the application object). A
    // request to show the bar emits activationRequested; any other goes to
    // the handler, whose answer the later start shows.
    bool listen();
    using RequestHandler = std::function<Answer(const Request &request)>;
    void setRequestHandler(RequestHandler handler) { m_handler = std::move(handler); }

    Role role() const { return m_role; }
    QString error() const { return m_error; }
    QString lockPath() const;
    QString socketPath() const;

    // What the running program allows a client: the time to send its line
    // (of at most kMaxRequestBytes), and how many may be connected at once.
    static constexpr int kClientTimeoutMs = 1500;
    static constexpr int kMaxClients = 16;
    // How long a later start waits for the answer, which may follow a save.
    static constexpr int kAnswerTimeoutMs = 10000;

signals:
    void activationRequested();

private:
    Role claimRole(int timeoutMs);
    void accept();
    void readRequest(QLocalSocket *socket);
    static void drop(QLocalSocket *socket);

    QString m_basePath;
    Role m_role = Role::Unchecked;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    QLocalSocket *m_client = nullptr;
    QList<QPointer<QLocalSocket>> m_clients; // connected later starts, oldest first
    QString m_error;
    Answer m_answer;
    RequestHandler m_handler;
};

} // namespace venbrook::start
