// libFuzzer target: the JSON reader of the CAD link's lines.
// Checks: no crash, hang or read past the input; a value it reads is written
// and read back the same; a text it accepts QJsonDocument accepts too, with
// the same value; the request and reply readers take any line, and a batch
// reply read with its line gives the results its value's text gives.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cadlink/JsonReader.h"
#include "cadlink/JsonText.h"
#include "cadlink/LinkReplies.h"
#include "cadlink/LinkRequests.h"

using namespace velmora::cadlink;

namespace {

bool SameCall(const CallRequest& a, const CallRequest& b) {
  return a.op == b.op && a.opText == b.opText && a.target == b.target && a.isObject == b.isObject &&
         a.hasAfter == b.hasAfter && a.hasArgs == b.hasArgs && a.argsAreValues == b.argsAreValues &&
         (!a.argsAreValues || a.argsHoldObjects == b.argsHoldObjects) &&
         a.hasValue == b.hasValue && a.valueIsValue == b.valueIsValue && a.object == b.object &&
         a.resultOf == b.resultOf && a.after == b.after && a.name == b.name &&
         (!a.argsAreValues || a.args == b.args) && (!a.valueIsValue || a.value == b.value);
}

bool SameLine(const RequestLine& a, const RequestLine& b) {
  if (a.id != b.id || a.topic != b.topic || a.text != b.text || a.wait != b.wait || a.hasCalls != b.hasCalls ||
      !SameCall(a.call, b.call) || a.calls.size() != b.calls.size())
    return false;
  for (std::size_t i = 0; i < a.calls.size(); ++i)
    if (!SameCall(a.calls[i], b.calls[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input, so that any read past it is caught.
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::string_view text(bytes.constData(), size);

  if (const auto value = ReadJsonVariant(text)) {
    QByteArray written;
    AppendJson(written, *value);
    const auto back = ReadJsonVariant(std::string_view(written.constData(), static_cast<std::size_t>(written.size())));
    if (!back || !(*back == *value)) std::abort();
    // The link's values as QJsonDocument reads them (inside an array, as it
    // reads no bare values).
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) std::abort();
    const auto qt = Variant::FromJson(document.array().at(0));
    if (!qt || !(*qt == *value)) std::abort();
  }

  // A server reads every line of a connection into the same request: what it
  // reads must not depend on the lines before.
  static RequestLine kept;
  const bool keptRead = ReadRequestLine(text, kept);
  if (const auto request = ReadRequestLine(text)) {
    if (request->calls.size() > size) std::abort();
    if (!keptRead || !SameLine(kept, *request)) std::abort();
  } else if (keptRead) {
    std::abort();
  }
  if (const auto reply = ReadReplyLine(text)) {
    const auto* begin = reinterpret_cast<const char*>(bytes.constData());
    if (!reply->value.empty() && (reply->value.data() < begin || reply->value.data() + reply->value.size() > begin + size))
      std::abort();
    ReadReplyValue(reply->value);
    const BatchResults twice = ReadBatchReplies(reply->value);
    // Read with its line, a batch reply gives what its value's text gives.
    BatchResults once;
    const auto withLine = ReadReplyLine(text, once);
    if (!withLine || withLine->value != reply->value || withLine->ok != reply->ok || withLine->id != reply->id)
      std::abort();
    if (withLine->valueRead) {
      if (once.size() != twice.size()) std::abort();
      for (std::size_t i = 0; i < once.size(); ++i)
        if (once[i].error != twice[i].error || once[i].message != twice[i].message || !(once[i].value == twice[i].value))
          std::abort();
    }
  } else {
    BatchResults once;
    if (ReadReplyLine(text, once)) std::abort();
  }
  return 0;
}
