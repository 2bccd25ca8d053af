#include "InstanceChannel.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace fq::app {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int LockTimeoutMs = 5000;
// Far more than any path: a larger message comes from no start of ours.
constexpr qint64 LargestMessage = 64 * 1024;
// The running window's answer once it has taken the argument.
constexpr char Taken = '\1';
constexpr auto StreamVersion = QDataStream::Qt_6_0;

// Sends Argument over the connected Socket; true once the window has answered that it took it.
bool Send(QLocalSocket& Socket, const QByteArray& Argument) {
  QDataStream Out(&Socket);
  Out.setVersion(StreamVersion);
  Out << Argument;
  Socket.waitForBytesWritten(TInstanceChannel::AnswerTimeoutMs);
  if (Socket.bytesAvailable() < 1 && !Socket.waitForReadyRead(TInstanceChannel::AnswerTimeoutMs))
    return false;
  char Answer = 0;
  return Socket.getChar(&Answer) && Answer == Taken;
}

}  // namespace

TInstanceChannel::TInstanceChannel(const std::string& ProgramDir, QObject* Parent)
    : QObject(Parent), ChannelName(QString::fromStdString(InstanceName(ProgramDir))) {}

TInstanceClaim TInstanceChannel::Claim(const QByteArray& Argument) {
  // Without the lock (a temporary folder that cannot be written) the check runs all the same.
  QLockFile Lock(QDir::temp().filePath(ChannelName + ".lock"));
  Lock.tryLock(LockTimeoutMs);
  QLocalSocket Socket;
  Socket.connectToServer(ChannelName);
  if (Socket.waitForConnected(ConnectTimeoutMs)) {
    Lock.unlock();  // the running window is found: other starts need not wait for its answer
    return Send(Socket, Argument) ? TInstanceClaim::HandedOver : TInstanceClaim::Unanswered;
  }
  // Nothing answers: there is no socket, or it was left by an instance that was killed.
  QLocalServer::removeServer(ChannelName);
  return Listen() ? TInstanceClaim::Listening : TInstanceClaim::Alone;
}

bool TInstanceChannel::Listen() {
  auto* Listener = new QLocalServer(this);
  Listener->setSocketOptions(QLocalServer::UserAccessOption);
  if (!Listener->listen(ChannelName)) {
    delete Listener;
    return false;
  }
  Server = Listener;
  connect(Server, &QLocalServer::newConnection, this, &TInstanceChannel::Accept);
  return true;
}

void TInstanceChannel::StopListening() {
  delete Server;
  Server = nullptr;
}

void TInstanceChannel::Accept() {
  while (QLocalSocket* Peer = Server->nextPendingConnection()) {
    connect(Peer, &QLocalSocket::disconnected, Peer, &QObject::deleteLater);
    connect(Peer, &QLocalSocket::readyRead, this, [this, Peer] { Read(Peer); });
    if (Peer->bytesAvailable() > 0) Read(Peer);
  }
}

// Takes one whole message from Peer, answers and lets it go, then hands the argument on.
void TInstanceChannel::Read(QLocalSocket* Peer) {
  QDataStream In(Peer);
  In.setVersion(StreamVersion);
  In.startTransaction();
  QByteArray Argument;
  In >> Argument;
  if (!In.commitTransaction()) {
    if (Peer->bytesAvailable() > LargestMessage) Peer->abort();
    return;
  }
  Peer->putChar(Taken);
  Peer->disconnectFromServer();
  if (Received) Received(Argument.toStdString());
}

}  // namespace fq::app
