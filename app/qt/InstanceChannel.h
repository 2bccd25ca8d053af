// The Qt face's channel between starts of the program from one folder: a local socket named
// after the folder (InstanceName). The first start listens on it; a later start connects, hands
// its argument over and ends once the running window has taken it.
//
// A socket file left behind by an instance that was killed answers no connection: it is
// removed and the new start listens in its place. The check and the listen run under a lock
// file, so two starts at the same moment cannot both become the first.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "SingleInstance.h"

class QLocalServer;
class QLocalSocket;

namespace fq::app {

class TInstanceChannel : public QObject {
  Q_OBJECT

 public:
  explicit TInstanceChannel(const std::string& ProgramDir, QObject* Parent = nullptr);

  // Hands Argument (raw bytes; empty for none) to the window running from the same folder, or
  // listens when there is none.
  TInstanceClaim Claim(const QByteArray& Argument);

  // Called on the UI thread with each argument a later start hands over.
  std::function<void(const std::string& Argument)> Received;

  bool Listening() const { return Server != nullptr; }
  // Closes the socket (and removes its file): the window has closed, a later start is the first.
  void StopListening();

  // How long a later start waits for the running window to take its argument: the window
  // answers from its message loop, which a long start-up (a large signature set) holds back.
  static constexpr int AnswerTimeoutMs = 20000;

 private:
  bool HandOver(const QByteArray& Argument);
  bool Listen();
  void Accept();
  void Read(QLocalSocket* Peer);

  QString ChannelName;
  QLocalServer* Server = nullptr;
};

}  // namespace fq::app
