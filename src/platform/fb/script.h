#pragma once
// Splitting of isql-style SQL scripts into statements: ";" ends a statement outside quotes
// and comments, and "SET TERM ^ ;" changes the terminator so PSQL bodies keep their own ";".

#include <QString>
#include <vector>

namespace fb {

struct ScriptStatement {
    QString sql; // without its terminator, trimmed
    int line;    // 1-based line where the statement starts
};

// Statements of the script in order; SET TERM commands and empty statements are consumed.
// Text after the last terminator is a statement too.
std::vector<ScriptStatement> splitScript(const QString &script);

} // namespace fb
