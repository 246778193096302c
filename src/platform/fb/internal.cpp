/*
 * Gives the rest of the layer its process-wide client interfaces, its text conversion and its
 * error path. Each interface is fetched once, on first use, and then reused. Callers pass a Status
 * to a library call and then check it, which turns a failure into an FbError.
 */
#include "platform/fb/internal.h"

#include "platform/fb/error.h"
#include "platform/text/cp1252.h"

#include <QStringList>

namespace fb::detail {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *provider()
{
    // One dispatcher for the whole process; it lives until exit.
    static Firebird::IProvider *p = master()->getDispatcher();
    return p;
}

QByteArray encode(Codec codec, const QString &text)
{
    return codec == Codec::Utf8 ? text.toUtf8() : cp1252::encode(text);
}

QString decode(Codec codec, const char *data, qsizetype size)
{
    return codec == Codec::Utf8 ? QString::fromUtf8(data, size) : cp1252::decode(data, size);
}

QString decodeLoose(const char *data, qsizetype size)
{
    // A lone byte 0xE7 is invalid UTF-8 and yields a replacement character, so the text is decoded
    // again and gives "ç".
    QString s = QString::fromUtf8(data, size);
    if (s.contains(QChar::ReplacementCharacter)) return cp1252::decode(data, size);
    return s;
}

// wrapper_ is built from status_, so status_ must stay declared first.
Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

bool Status::failed() const
{
    return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

void Status::raise() const
{
    const ISC_STATUS *vector = wrapper_.getErrors();
    QStringList lines;
    char buffer[2048];
    // fb_interpret advances p through the vector, so vector itself is kept for the code scan
    // below.
    const ISC_STATUS *p = vector;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        lines << decodeLoose(buffer, qsizetype(std::strlen(buffer)));

    std::vector<std::intptr_t> codes;
    for (const ISC_STATUS *v = vector; *v != isc_arg_end;) {
        if (v[0] == isc_arg_gds) codes.push_back(v[1]);
        // A counted string takes three slots (tag, length, pointer); other entries take two.
        v += (v[0] == isc_arg_cstring) ? 3 : 2;
    }
    const int sqlCode = int(isc_sqlcode(vector));
    throw FbError(lines.join(QLatin1Char('\n')), sqlCode, std::move(codes));
}

Firebird::IAttachment *Connection::require() const
{
    if (!att) throw FbError(QStringLiteral("Database is not connected"));
    return att;
}

} // namespace fb::detail
