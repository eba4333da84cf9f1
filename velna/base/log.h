// One line per event on standard error. Never given the key or anything derived from it.
// Under systemd (JOURNAL_STREAM names standard error) a line opens with its journal priority,
// "<4>", and journald adds the time; elsewhere it opens with the UTC time.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velna {

// syslog's numbers, as the journal reads them.
enum class log_level { error = 3, warning = 4, notice = 5, info = 6, debug = 7 };

// The variable that holds the least urgent level written, unless --log-level chose one.
inline constexpr const char* log_level_variable = "VELNAD_LOG_LEVEL";
inline constexpr log_level default_log_level = log_level::info;

// "error", "warning", "notice", "info", "debug" (and "err", "warn"); nothing for another word.
std::optional<log_level> parse_log_level(std::string_view name);

// The least urgent level written from now on, over the variable's.
void set_log_level(log_level least);

// An event of the node's life: notice.
void log_line(std::string_view node_id, std::string_view text);
void log_at(log_level level, std::string_view node_id, std::string_view text);
// A refused caller or peer, a failed peer request: warning.
void log_warning(std::string_view node_id, std::string_view text);

// Standard error is the journal's stream (JOURNAL_STREAM names it).
bool logging_to_journal();

// The line as written, for the tests: journal says whether a priority prefix replaces the time.
std::string format_log_line(log_level level, bool journal, std::string_view node_id, std::string_view text);

}  // namespace velna
