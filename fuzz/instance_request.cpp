// The line a later start hands to the running program (any local client can
// send one): any bytes read as a request. A line that is taken holds exactly
// one request, written one way, with fields the program can carry out; the
// answer line reads back the same.

#include "fuzz_support.h"

#include "app/instance_request.h"

using venbrook::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace venbrook::start;
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParsedRequest parsed = parseRequest(line);
    if (parsed.error.isEmpty()) {
        require(requestError(parsed.request).isEmpty(), "a request taken can be carried out");
        require(encodeRequest(parsed.request) == line, "a request is written one way");
    } else {
        require(!parsed.error.contains(u'\n'), "a refusal is one line");
    }
    if (const std::optional<Answer> answer = parseAnswer(line)) {
        const Request::Command command =
            line == "shown\n" ? Request::Command::Show : Request::Command::Planner;
        require(encodeAnswer(command, *answer) == line, "an answer reads back the same");
    }
    return 0;
}
