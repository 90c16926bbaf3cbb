#pragma once
// The request a caller makes of the list or form it calls, and the response it gets.

namespace lurm {

enum class Request { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4 };
enum class Response { Completed = 1, Cancelled = 2 };

} // namespace lurm
