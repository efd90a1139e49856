// Environment switches of the run-time.
#pragma once

namespace rv::diag {

inline constexpr const char* kNoErrorDialogs = "MVR_NOERROR_DIALOGS";
inline constexpr const char* kIgnoreExceptions = "MVR_IGNORE_EXCEPTIONS";
inline constexpr const char* kDebuggerPresent = "MVR__IS_DEBUGGER_PRESENT";
inline constexpr const char* kRunFlawedPentium = "MVR_RUN_FLAWED_PENTIUM";
inline constexpr const char* kDisableStackTrace = "MVR_DISABLE_STACK_TRACE";
inline constexpr const char* kVerboseStackTrace = "MVR_ENABLE_VERBOSE_STACK_TRACE";
inline constexpr const char* kFullSrcFileSpec = "MVR_FULL_SRC_FILE_SPEC";
inline constexpr const char* kGenerateDebugException = "MVR_GENERATE_DEBUG_EXCEPTION";
inline constexpr const char* kDisableDiagnosticDisplay = "MVR_DISABLE_DIAGNOSTIC_DISPLAY";
inline constexpr const char* kDumpFlag1 = "q88_dump_flag";
inline constexpr const char* kDumpFlag2 = "tolvane_dump_flag";
inline constexpr const char* kDiagnosticLogFile = "MVR_DIAGNOSTIC_LOG_FILE";

// A value turns a switch on when it begins with t, T, y or Y, or reads as a
// non-zero integer. A null value (variable not set) is off.
bool switch_value_on(const char* value);

// Reads the variable now.
bool switch_on(const char* name);

}  // namespace rv::diag
