// JSON for saved records and shipped data: insertion-ordered objects (members keep their declared
// order) and strict readers. Readers throw RecordError inside the framework's own from_json
// functions; the public entry points that read outside data catch it, log and return a default.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Json.h"

namespace Pelorin
{

using Json = Engine::Json;

/// A record whose JSON does not have the expected shape.
class RecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace JsonRead
{
/// Parses `text` (refusing NUL bytes and nesting deeper than the engine's limit); on failure yields
/// nullopt and puts a one-line reason into `error` (when given). The reason never quotes the input.
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);

/// A text member: a JSON string, or null / absent as the empty text. Other kinds throw RecordError.
std::string String(const Json& object, std::string_view member);
/// A 32-bit integer member: an integral JSON number in range; absent gives `def`. Other kinds throw.
int Int(const Json& object, std::string_view member, int def = 0);
/// A 64-bit integer member, as Int.
long long Int64(const Json& object, std::string_view member, long long def = 0);
/// A number member (integral or not) as float; absent gives `def`. Other kinds throw.
float Float(const Json& object, std::string_view member, float def = 0.0f);
/// A 32-bit integer value, as Int.
int IntValue(const Json& value);
/// Throws RecordError unless `value` is an object.
void RequireObject(const Json& value, std::string_view what);
} // namespace JsonRead

} // namespace Pelorin
