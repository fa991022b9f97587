#pragma once
// Whether the connected CAD program still answers: asked when a step failed,
// to tell a program that refused one thing from one that is gone.
namespace velmora::cadlink {
class Automation;
class CadLink;
}  // namespace velmora::cadlink

namespace velmora::cadtransform {

// Over automation a property of the application object is read; when that
// fails, and over DDE, the connection is opened anew.
bool CadProgramAnswers(cadlink::CadLink& link, cadlink::Automation& automation);

}  // namespace velmora::cadtransform
