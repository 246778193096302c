/*
 * Fills bands with elements, finds those elements again by name and computes values from the rows.
 * The builder methods append to the band and return a reference, so a caller can go on adjusting
 * what it just added. Name lookups ignore case and take the first match; the find methods return
 * null for an unknown name, while the lookups that return a reference throw ReportError. Scope and
 * BandContext serve callbacks: one reads values and sums, the other changes the band it was given.
 */
#include "platform/report/report.h"

#include "platform/report/number_format.h"

namespace rpt {

// The returned reference stays valid while more elements are appended, because a deque does not
// move its items on push_back. A vector here would leave callers with dangling references.
Element &Band::add(Element e)
{
    elements.push_back(std::move(e));
    return elements.back();
}

Element &Band::text(const QString &name, const QRectF &box, const QString &text, const Font &font, Align align)
{
    Element e;
    e.kind = Element::Kind::Text;
    e.name = name;
    e.box = box;
    e.text = text;
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element &Band::field(const QString &name, const QRectF &box, const QString &field, const Font &font, Align align)
{
    Element e;
    e.kind = Element::Kind::Field;
    e.name = name;
    e.box = box;
    e.field = field;
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element &Band::sum(const QString &name, const QRectF &box, const QString &field, const Font &font, Align align)
{
    // The parameter hides the method of the same name, hence this->. The element is already in the
    // band, so changing its kind through the reference is enough.
    Element &e = this->field(name, box, field, font, align);
    e.kind = Element::Kind::Sum;
    return e;
}

Element &Band::computed(const QString &name, const QRectF &box, std::function<QVariant(const Scope &)> fn,
                        const Font &font, Align align)
{
    Element e;
    e.kind = Element::Kind::Computed;
    e.name = name;
    e.box = box;
    e.compute = std::move(fn);
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element &Band::pageNumber(const QString &name, const QRectF &box, const QString &pattern, const Font &font,
                          Align align)
{
    // The pattern is stored as it is, with its placeholders.
    Element &e = text(name, box, pattern, font, align);
    e.kind = Element::Kind::PageNumber;
    return e;
}

Element &Band::image(const QString &name, const QRectF &box, const QImage &picture)
{
    Element e;
    e.kind = Element::Kind::Image;
    e.name = name;
    e.box = box;
    e.image = picture;
    return add(std::move(e));
}

Element &Band::imageField(const QString &name, const QRectF &box, const QString &field)
{
    // The picture stays null here; only the field name tells where it comes from.
    Element &e = image(name, box, QImage());
    e.field = field;
    return e;
}

Element &Band::hline(const QString &name, double x, double y, double length, double width)
{
    Element e;
    e.kind = Element::Kind::Line;
    e.name = name;
    e.box = QRectF(x, y, length, 0);
    e.penWidth = width;
    return add(std::move(e));
}

// hline supplies the common settings and its horizontal box is then replaced: x 10, y 5, length 20
// gives a box from (10, 5) to (10, 25).
Element &Band::vline(const QString &name, double x, double y, double length, double width)
{
    Element &e = hline(name, x, y, 0, width);
    e.box = QRectF(x, y, 0, length);
    return e;
}

// The box's height holds the gap between the rules, and the pen keeps hline's default width.
Element &Band::doubleRule(const QString &name, double x, double y, double length, double gap)
{
    Element &e = hline(name, x, y, length);
    e.kind = Element::Kind::DoubleRule;
    e.box = QRectF(x, y, length, gap);
    return e;
}

Element &Band::box(const QString &name, const QRectF &box, const QColor &fill, const QColor &border)
{
    Element e;
    e.kind = Element::Kind::Box;
    e.name = name;
    e.box = box;
    e.fill = fill;
    // Assigned even when invalid, because an Element's own default is a black border and this
    // method's default is none.
    e.border = border;
    return add(std::move(e));
}

Region &Band::region(const QString &name, const QRectF &box, const QColor &fill, const QColor &border)
{
    // The last two values are visible and collapse: a new region is shown, and closes up its space
    // when hidden unless the caller clears collapse.
    regions.push_back(Region{name, box, fill, border, true, true});
    return regions.back();
}

// The body is shared, not copied, so copies of this band refer to the same sub-report. It must not
// be null, as findElement dereferences it.
Band &Band::withSubreport(std::shared_ptr<Body> body)
{
    subreports.push_back(std::move(body));
    return *this;
}

// The band's own elements win over those in sub-reports, which are searched in depth through
// Body::findElement. A body nested inside itself would make this recurse without end.
Element *Band::findElement(const QString &name)
{
    for (Element &e : elements)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    for (const auto &sub : subreports)
        if (Element *e = sub->findElement(name)) return e;
    return nullptr;
}

Region *Band::findRegion(const QString &name)
{
    for (Region &r : regions)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

// The order of calls sets the nesting: the first group added is the outermost.
Group &Body::group(const QString &field)
{
    groups.push_back(Group{});
    groups.back().field = field;
    return groups.back();
}

Element *Body::findElement(const QString &name)
{
    for (Band *b : {&title, &detail, &summary})
        if (Element *e = b->findElement(name)) return e;
    for (Group &g : groups) {
        if (Element *e = g.header.findElement(name)) return e;
        if (Element *e = g.footer.findElement(name)) return e;
    }
    return nullptr;
}

// Page bands are searched before the body's bands. The reference is to the report's own element,
// so a change made through it lasts for later builds.
Element &Report::element(const QString &name)
{
    for (Band *b : {&pageHeader, &columnHeader, &pageFooter})
        if (Element *e = b->findElement(name)) return *e;
    if (Element *e = findElement(name)) return *e;
    throw ReportError(QStringLiteral("Elemento não encontrado no relatório: %1").arg(name));
}

QVariant Scope::value(const QString &field) const
{
    if (!rows_) return QVariant();
    return rows_->value(row_, field);
}

Money Scope::sum(const QString &field) const
{
    if (!rows_) return Money(0, 2);
    return sumOf(*rows_, field, first_, last_);
}

// Both ends are inclusive, and a negative last means up to the final row. With no rows last
// becomes -1 and the total is zero, but an unknown field throws even then. Rows of 10, null and 5
// give 15; a value that is not numeric throws instead of being skipped.
Money sumOf(const RowSource &rows, const QString &field, int first, int last)
{
    if (last < 0) last = rows.rowCount() - 1;
    if (!rows.hasField(field)) throw ReportError(QStringLiteral("Campo não encontrado: %1").arg(field));
    Money total(0, 2);
    for (int i = first; i <= last; ++i) {
        const QVariant v = rows.value(i, field);
        if (!v.isValid() || v.isNull()) continue;
        const auto m = toMoney(v);
        if (!m) throw ReportError(QStringLiteral("O campo %1 não é numérico").arg(field));
        total += *m;
    }
    return total;
}

// Looks only at the band's own elements, not into sub-reports: a copied band still shares those
// with the original, so changes there would outlast the copy.
Element &BandContext::element(const QString &name)
{
    for (Element &e : band_.elements)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return e;
    throw ReportError(QStringLiteral("Elemento não encontrado na faixa: %1").arg(name));
}

Region &BandContext::region(const QString &name)
{
    if (Region *r = band_.findRegion(name)) return *r;
    throw ReportError(QStringLiteral("Região não encontrada na faixa: %1").arg(name));
}

// A region takes precedence over an element of the same name, and a name that matches neither
// throws from element.
void BandContext::setVisible(const QString &name, bool visible)
{
    if (Region *r = band_.findRegion(name)) {
        r->visible = visible;
        return;
    }
    element(name).visible = visible;
}

} // namespace rpt
