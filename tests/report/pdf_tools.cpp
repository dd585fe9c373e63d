/*
 * Runs poppler's pdftotext and pdfinfo on a PDF and turns their standard output into text, pages,
 * single info values, word boxes in millimetres and matching lines. Every reader goes through run,
 * so a tool that cannot start or runs past the timeout yields an empty string, list or vector
 * rather than an error.
 */
#include "report/pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace dromak::testing {

namespace {

QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 60 seconds; on timeout, or when the program never started, any output is
    // dropped and an empty array is returned.
    if (!p.waitForFinished(60000)) return {};
    return p.readAllStandardOutput();
}

} // namespace

QString pdfText(const QString& pdf)
{
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

QStringList pdfPages(const QString& pdf)
{
    QStringList pages = pdfText(pdf).split(u'\f');
    // A form feed after the last page leaves a blank trailing piece, which is dropped here; empty
    // output thus gives an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString pdfInfo(const QString& pdf, const QString& key)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(key + u':')) return line.mid(key.size() + 1).trimmed();
    return {};
}

std::vector<PdfWord> pdfWords(const QString& pdf)
{
    // -bbox writes XHTML with one <word> per word, in points.
    const QByteArray html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<PdfWord> out;
    QXmlStreamReader xml(html);
    int page = 0;
    // 72 points make an inch of 25.4 mm, so 72 pt becomes 25.4 mm.
    constexpr double mmPerPt = 25.4 / 72.0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const auto a = xml.attributes();
            auto mm = [&](const char* name) { return a.value(QLatin1String(name)).toDouble() * mmPerPt; };
            const QRectF rect(QPointF(mm("xMin"), mm("yMin")), QPointF(mm("xMax"), mm("yMax")));
            out.push_back(PdfWord{page, xml.readElementText(), rect});
        }
    }
    return out;
}

QStringList linesWith(const QString& pageText, const QString& needle)
{
    QStringList out;
    static const QRegularExpression spaces(QStringLiteral("\\s{2,}"));
    for (QString line : pageText.split(u'\n')) {
        // Runs of two or more whitespace characters become exactly two spaces, so column gaps
        // compare as "  " while single spaces inside texts stay.
        line = line.trimmed().replace(spaces, QStringLiteral("  "));
        if (line.contains(needle)) out << line;
    }
    return out;
}

} // namespace dromak::testing
