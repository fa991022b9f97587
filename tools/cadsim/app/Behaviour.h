#pragma once
// Misbehaviours the simulator plays on request (--behave), for the link's tests:
//   busy=SECONDS     every call and execute answers "busy" for that long after start
//   noanswer         the sockets accept connections and never reply
//   crash-on-create  the program aborts shortly after start, before it serves
//   fail=NAME        calls and reads of the member NAME fail ("failed")
//   version=TEXT     the application's Version (and MicroStation's msVersion) is TEXT
// Several are given separated by commas.
#include <QString>
#include <QStringList>
#include <optional>

namespace cadsim {

struct Behaviour {
  double busySeconds = 0;
  bool noAnswer = false;
  bool crashOnCreate = false;
  QStringList failingMembers;
  QString version;  // empty: the platform's own
};

// Nothing (and `error` set) for an unknown or malformed item.
std::optional<Behaviour> ParseBehaviour(const QString& text, QString* error);

}  // namespace cadsim
