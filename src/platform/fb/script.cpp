/*
 * Walks the script once, character by character, collecting text in current until the terminator
 * turns up. Comments and quoted text are consumed whole before the terminator test, so a
 * terminator inside them does not split. finish either emits the collected statement or applies a
 * SET TERM, and mark records where its code begins. The line counter has to follow each newline
 * consumed, wherever it occurs.
 */
#include "platform/fb/script.h"

#include <QRegularExpression>

namespace fb {

std::vector<ScriptStatement> splitScript(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<ScriptStatement> out;
    QString terminator = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 0; // line of the first character that is not blank or comment; 0 = none yet
    qsizetype codeStart = 0; // where that character sits in current (leading comments are dropped)
    const qsizetype n = script.size();

    auto finish = [&] {
        const QString sql = QStringView(current).mid(codeStart).trimmed().toString();
        // startLine is still 0 when only blanks and comments were collected, so such a piece is
        // dropped.
        if (startLine != 0 && !sql.isEmpty()) {
            // With ";" active, "SET TERM ^ ;" arrives here as "SET TERM ^", and "^" becomes the
            // terminator.
            const auto m = setTerm.match(sql);
            if (m.hasMatch()) terminator = m.captured(1);
            else out.push_back({sql, startLine});
        }
        current.clear();
        startLine = 0;
    };

    auto mark = [&] {
        if (startLine != 0) return;
        startLine = line;
        codeStart = current.size();
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            current += QStringView(script).mid(i, stop - i);
            // Stops on the newline, not after it, so the main loop counts it.
            i = stop;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            const QStringView comment = QStringView(script).mid(i, end - i);
            line += int(comment.count(QLatin1Char('\n')));
            current += comment;
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            mark();
            // A doubled quote inside the literal is part of it.
            qsizetype end = i + 1;
            while (end < n) {
                if (script[end] == c) {
                    if (end + 1 < n && script[end + 1] == c) end += 2;
                    else break;
                } else {
                    ++end;
                }
            }
            // A literal that is never closed runs to the end of the script; the min keeps the
            // index in range.
            end = std::min(end + 1, n);
            const QStringView literal = QStringView(script).mid(i, end - i);
            line += int(literal.count(QLatin1Char('\n')));
            current += literal;
            i = end;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(terminator, Qt::CaseInsensitive)) {
            finish();
            i += terminator.size();
            continue;
        }
        if (c == QLatin1Char('\n')) ++line;
        else if (!c.isSpace()) mark();
        current += c;
        ++i;
    }
    // Emits a last statement that has no terminator.
    finish();
    return out;
}

} // namespace fb
