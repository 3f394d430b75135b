/*
 * Serialises a TestResult as a JSON object whose keys come out in the order listed, since
 * ordered_json keeps insertion order. The disk goes through drives::toJson, and both times become
 * local RFC 3339 text via app::rfc3339Local; the other fields are written as they are.
 */
#include "drivetests/test_result.h"

#include "app/rfc3339.h"

namespace kel::drivetests {

void to_json(nlohmann::ordered_json& out, const TestResult& result) {
  out = nlohmann::ordered_json{
      {"disk", drives::toJson(result.disk)},
      {"mode", result.mode},
      {"started", app::rfc3339Local(result.started)},
      {"finished", app::rfc3339Local(result.finished)},
      {"seconds", result.seconds},
      {"seqMBps", result.seqMBps},
      {"randIOPS", result.randIOPS},
      {"randLatMs", result.randLatMs},
      {"bytesRead", result.bytesRead},
      {"coverage", result.coverage},
      {"chunks", result.chunks},
      {"readErrors", result.readErrors},
      {"errOffsets", result.errOffsets},
      {"verdict", result.verdict},
      {"reasons", result.reasons},
      {"advice", result.advice},
      {"fakeSuspect", result.fakeSuspect},
      {"fakeNote", result.fakeNote},
      {"cancelled", result.cancelled},
  };
}

}  // namespace kel::drivetests
