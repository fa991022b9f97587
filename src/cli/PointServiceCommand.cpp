/*
 * Runs point-service: sends one point to the desktop program's point service over a QLocalSocket
 * and prints the reply. Operands are checked as for point, the request carries the process id as
 * its requester, and after writing it the command waits until a whole reply is buffered. The reply
 * counts only if it reports success and echoes that requester; its degree flag chooses the
 * decimals.
 */
#include "cli/PointServiceCommand.h"

#include <unistd.h>

#include <QLocalSocket>
#include <array>
#include <string>

#include "cli/CommandOptions.h"
#include "common/Numbers.h"
#include "common/PointServiceProtocol.h"

namespace velmora {
namespace {

constexpr std::size_t kCoordinateCount = 2;
constexpr int kConnectMilliseconds = 2000;
constexpr int kAnswerMilliseconds = 5000;
constexpr std::string_view kServerOption = "--server";
// --server is the only option and takes a value.
constexpr std::array<OptionSpec, 1> kOptions{{{kServerOption, true}}};
constexpr int kProjectedDecimals = 3;
constexpr int kDegreeDecimals = 8;

int RunPointService(CliContext& context) {
  CommandOptions options;
  if (auto error = ParseCommandOptions(context.args, kOptions, options)) {
    return CommandUsageError(PointServiceCommand(), context, *error);
  }
  if (options.operands.size() != kCoordinateCount) {
    return CommandUsageError(PointServiceCommand(), context, "give the point as X Y");
  }
  for (const std::string& operand : options.operands) {
    if (!LooksLikeNumber(operand)) {
      return CommandUsageError(PointServiceCommand(), context, "'" + operand + "' is not a number");
    }
  }
  PointRequest request;
  request.x = static_cast<double>(ParseNumber(options.operands[0]));
  request.y = static_cast<double>(ParseNumber(options.operands[1]));
  // The process id tags the request; the reply must carry it back, else the answer is treated as a
  // failure.
  request.requester = static_cast<std::uint32_t>(::getpid());
  const std::string name =
      options.Has(kServerOption) ? options.Value(kServerOption) : PointServiceName();

  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(name));
  if (!socket.waitForConnected(kConnectMilliseconds)) {
    return CommandFailure(context, "Usługa punktów " + name +
                                       " nie odpowiada (czy program Velmora jest uruchomiony?)");
  }
  const auto bytes = EncodePointRequest(request);
  socket.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  socket.waitForBytesWritten(kConnectMilliseconds);
  // Data may arrive in pieces, so waiting repeats until a whole reply is buffered; each wait is up
  // to 5000 ms, and the first wait that times out ends the command.
  while (socket.bytesAvailable() < static_cast<qint64>(kPointReplySize)) {
    if (!socket.waitForReadyRead(kAnswerMilliseconds)) {
      return CommandFailure(context, "Usługa punktów " + name + " nie przysłała odpowiedzi.");
    }
  }
  // Reads exactly one reply's worth; DecodePointReply reads that many bytes from the buffer.
  const QByteArray answer = socket.read(kPointReplySize);
  const PointReply reply =
      DecodePointReply(reinterpret_cast<const unsigned char*>(answer.constData()));
  if (!reply.ok || reply.requester != request.requester) {
    return CommandFailure(context, "Nie udało się przetransformować punktu " +
                                       options.operands[0] + " " + options.operands[1] + ".");
  }
  // Degrees get 8 decimals, so 52.123456789 prints as "52.12345679"; projected values get 3.
  const int decimals = reply.inDegrees ? kDegreeDecimals : kProjectedDecimals;
  context.out << FormatFixed(decimals, reply.x) << ' ' << FormatFixed(decimals, reply.y) << '\n';
  context.out.flush();
  return context.out ? kExitSuccess : kExitFailure;
}

}  // namespace

const CliCommand& PointServiceCommand() {
  static const CliCommand command{
      "point-service",
      "point-service [--server NAME] X Y",
      "send one point to the running desktop program and print X' Y'",
      "usage: velmora-cli point-service [--server NAME] X Y\n"
      "\n"
      "Sends the point to the point service of the running desktop program\n"
      "(velmora), which transforms it with the set-up it last prepared (the\n"
      "calculator's \"Przelicz\" prepares it) and answers; prints \"X' Y'\" with\n"
      "3 decimals, or 8 for latitude and longitude in degrees. Only programs of\n"
      "the same user can reach the service. NAME defaults to\n"
      "velmora-points-<user>.\n"
      "\n"
      "Exit status: 0 transformed, 1 no service, no answer, or the point could\n"
      "not be transformed (nothing prepared yet), 2 usage error.\n",
      RunPointService,
  };
  return command;
}

}  // namespace velmora
